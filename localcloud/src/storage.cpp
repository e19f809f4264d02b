// /storage/v1: buckets "app_data" (a teacher only under error_reports/<own id>/) and "videoteca" (read by all).
#include "apis.h"
#include "cloud.h"
#include "util.h"

#include "http.h"

#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace localcloud {

namespace {

struct Bucket {
  const char* id;
  bool isPublic;
};
const Bucket kBuckets[] = {{"app_data", false}, {"videoteca", true}};

const Bucket* findBucket(const std::string& id) {
  for (const Bucket& b : kBuckets)
    if (id == b.id) return &b;
  return nullptr;
}

void storageError(http::Response& res, int status, const std::string& error, const std::string& message) {
  sendJson(res, status, {{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

std::vector<std::string> segments(const std::string& name) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto slash = name.find('/', start);
    out.push_back(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

bool validKey(const std::string& name) {
  if (name.empty() || name.size() > 1024 || !validUtf8(name)) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  for (const std::string& s : segments(name))
    if (s.empty() || s == "." || s == "..") return false;
  return true;
}

// Who may touch which object: the same rules as the project's storage policies.
bool allowed(const std::string& bucket, const std::string& name, const Caller& who, bool write) {
  if (who.role == Caller::Role::Service) return true;
  if (bucket == "videoteca") return !write;
  if (bucket == "app_data") {
    if (who.role != Caller::Role::Authenticated) return false;
    const auto parts = segments(name);
    return parts.size() >= 3 && parts[0] == "error_reports" && parts[1] == who.uid;
  }
  return false;
}

std::string httpDate(std::int64_t micros) {
  const std::time_t t = static_cast<std::time_t>(micros / 1000000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

// The journal's line for one object put in (or, with null, taken out).
std::string objectEntry(const std::string& bucket, const std::string& name, const Json& value) {
  return "{\"object\":" + dumpJson(bucket) + ",\"name\":" + dumpJson(name) + ",\"value\":" + dumpJson(value) + "}";
}

class Storage {
public:
  explicit Storage(Cloud& c) : cloud(c) {}
  Cloud& cloud;

  // The bytes of a stored object, shared by every download of it under way: six clients reading one 45 MB
  // object slowly held six copies of it. A download takes the bytes the object has now; a replace or a removal
  // forgets them, so that the next download decodes the new ones while the running ones keep the old. Nothing
  // is kept once no download holds them (the state keeps the object's text anyway).
  struct Decoded {
    std::mutex mu;  // one decoding at a time, which the others then share
    std::weak_ptr<const std::string> bytes;
    std::string etag;  // of the object the bytes were decoded from
    std::int64_t updatedAt = 0;
  };
  std::mutex decodedMu;
  std::map<std::string, std::shared_ptr<Decoded>> decoded;  // by bucket, '/', name

  // With `mu` held alone, after the object changed or went.
  void forgetBytes(const std::string& bucket, const std::string& name) {
    std::lock_guard<std::mutex> lock(decodedMu);
    decoded.erase(bucket + "/" + name);
  }

  // With `mu` held (shared): the object's bytes, decoded once for all the downloads under way.
  std::shared_ptr<const std::string> bytesOf(const std::string& bucket, const std::string& name, const Json& o) {
    std::shared_ptr<Decoded> slot;
    {
      std::lock_guard<std::mutex> lock(decodedMu);
      std::shared_ptr<Decoded>& found = decoded[bucket + "/" + name];
      if (!found) found = std::make_shared<Decoded>();
      slot = found;
    }
    std::lock_guard<std::mutex> lock(slot->mu);
    const std::string etag = o.value("etag", std::string());
    const std::int64_t updatedAt = o.value("updated_at", std::int64_t{0});
    if (auto held = slot->bytes.lock(); held && slot->etag == etag && slot->updatedAt == updatedAt) return held;
    // The stored text is read in place, into a string of the bytes' size.
    const std::string& text = o["data"].get_ref<const std::string&>();
    auto content = std::make_shared<std::string>();
    content->reserve(text.size() / 4 * 3);
    base64Decode(text, *content);
    slot->bytes = content;
    slot->etag = etag;
    slot->updatedAt = updatedAt;
    return content;
  }

  // With `mu` held alone, after a change in memory: journals it and answers, or undoes it and answers 503 as
  // the tables do.
  template <typename Undo>
  void journal(http::Response& res, const std::string& entry, Undo&& undo, const Json& answer,
               std::uint64_t& position) {
    if (const auto written = cloud.append(entry)) {
      position = *written;
      sendJson(res, 200, answer);
      return;
    }
    undo();
    storageError(res, 503, "InternalError", "could not write the local cloud's data file");
  }

  bool caller(const http::Request& req, http::Response& res, Caller& who) {
    switch (cloud.resolveBearer(req, who)) {
      case JwtCheck::Ok: return true;
      case JwtCheck::Expired: storageError(res, 403, "Unauthorized", "jwt expired"); return false;
      case JwtCheck::Malformed: storageError(res, 403, "Unauthorized", "jwt malformed"); return false;
      case JwtCheck::BadSignature: storageError(res, 403, "Unauthorized", "invalid signature"); return false;
    }
    return false;
  }

  // A change sets `position` (what the answer waits for once `mu` is let go) to its own entry; a refusal
  // leaves it at what the request saw, so that no answer runs ahead of the disk.
  void upload(const http::Request& req, http::Response& res, bool isPut, std::uint64_t& position) {
    Caller who;
    if (!caller(req, res, who)) return;
    const std::string bucket = req.matches[1];
    const std::string name = req.matches[2];
    if (!findBucket(bucket)) return storageError(res, 404, "Bucket not found", "Bucket not found");
    if (!validKey(name)) return storageError(res, 400, "InvalidKey", "Invalid key: " + name);
    std::string content = req.body;
    std::string type = req.get_header_value("Content-Type");
    if (req.is_multipart_form_data()) {
      const http::MultipartFormData* part = nullptr;
      for (const auto& [field, item] : req.files) {
        if (field == "cacheControl" || field == "metadata") continue;
        if (!part || !item.filename.empty()) part = &item;
      }
      if (!part) return storageError(res, 400, "InvalidRequest", "No file was given in the form");
      content = part->content;
      type = part->content_type.empty() ? std::string("application/octet-stream") : part->content_type;
    }
    if (type.empty()) type = "application/octet-stream";
    std::string cacheControl = req.get_header_value("cache-control");
    if (req.is_multipart_form_data()) {
      const auto it = req.files.find("cacheControl");
      if (it != req.files.end()) cacheControl = "max-age=" + it->second.content;
    }
    if (cacheControl.empty()) cacheControl = "max-age=3600";
    // Both are kept and given back as headers of every download: a line break in one would add headers there.
    if (!validUtf8(type) || !validUtf8(cacheControl))
      return storageError(res, 400, "InvalidKey", "Invalid header: Content-Type and Cache-Control must be UTF-8");
    if (!http::validFieldValue(type) || !http::validFieldValue(cacheControl))
      return storageError(res, 400, "InvalidKey",
                          "Invalid header: Content-Type and Cache-Control must not hold control characters");
    const bool upsert = isPut || toLower(req.get_header_value("x-upsert")) == "true";
    Json& objects = cloud.objects(bucket);
    const bool exists = objects.contains(name);
    // The policies come first, as in the database: a refused writer never learns whether the object exists.
    if (!allowed(bucket, name, who, true))
      return storageError(res, 403, "Unauthorized", "new row violates row-level security policy");
    if (exists && !upsert) return storageError(res, 409, "Duplicate", "The resource already exists");
    const Json before = exists ? objects[name] : Json(nullptr);
    const std::int64_t now = nowMicros();
    Json o = Json::object();
    o["id"] = exists ? objects[name]["id"] : Json(uuid4());
    o["content_type"] = type;
    o["cache_control"] = cacheControl;
    o["size"] = content.size();
    o["etag"] = "\"" + hexEncode(sha256(content)).substr(0, 32) + "\"";
    o["created_at"] = exists ? objects[name]["created_at"] : Json(now);
    o["updated_at"] = now;
    o["owner"] = who.uid.empty() ? Json(nullptr) : Json(who.uid);
    o["data"] = base64Encode(content);
    const Json id = o["id"];
    objects[name] = std::move(o);
    forgetBytes(bucket, name);
    journal(
        res, objectEntry(bucket, name, objects[name]),
        [&] {
          if (before.is_null()) objects.erase(name);
          else objects[name] = before;
        },
        {{"Id", id}, {"Key", bucket + "/" + name}}, position);
  }

  void download(const http::Request& req, http::Response& res) {
    const std::string mode = req.matches[1];
    const std::string bucket = req.matches[2];
    const std::string name = req.matches[3];
    Caller who;
    if (mode != "public/" && !caller(req, res, who)) return;
    const Bucket* b = findBucket(bucket);
    if (!b) return storageError(res, 404, "Bucket not found", "Bucket not found");
    if (mode == "public/" ? !b->isPublic : !allowed(bucket, name, who, false))
      return storageError(res, 404, "not_found", "Object not found");
    // Read under a shared lock: nothing here may insert.
    const Json& objects = cloud.state.at("objects").at(bucket);
    if (!objects.contains(name)) return storageError(res, 404, "not_found", "Object not found");
    const Json& o = objects.at(name);
    res.status = 200;
    res.set_header("Cache-Control", o.value("cache_control", std::string("max-age=3600")));
    res.set_header("ETag", o.value("etag", std::string()));
    res.set_header("Last-Modified", httpDate(o["updated_at"].get<std::int64_t>()));
    res.set_shared_content(bytesOf(bucket, name, o), o["content_type"].get<std::string>());
  }

  void remove(const http::Request& req, http::Response& res, std::uint64_t& position) {
    Caller who;
    if (!caller(req, res, who)) return;
    const std::string bucket = req.matches[1];
    const std::string name = req.matches[2];
    if (!findBucket(bucket)) return storageError(res, 404, "Bucket not found", "Bucket not found");
    Json& objects = cloud.objects(bucket);
    if (!allowed(bucket, name, who, true) || !objects.contains(name))
      return storageError(res, 404, "not_found", "Object not found");
    Json before = objects[name];
    objects.erase(name);
    forgetBytes(bucket, name);
    journal(res, objectEntry(bucket, name, nullptr), [&] { objects[name] = std::move(before); },
            {{"message", "Successfully deleted"}}, position);
  }
};

}  // namespace

void registerStorage(http::Server& server, Cloud& cloud) {
  auto storage = std::make_shared<Storage>(cloud);
  // The lock is let go before the disk is waited for, so that readers do not wait for it.
  auto writing = [storage](auto change) {
    return [storage, change](const http::Request& req, http::Response& res) {
      std::unique_lock lock(storage->cloud.mu);
      std::uint64_t position = storage->cloud.appended();
      change(*storage, req, res, position);
      lock.unlock();
      storage->cloud.flush(position);
    };
  };
  const std::string object = R"(/storage/v1/object/([A-Za-z0-9_.-]+)/(.+))";
  server.Post(object, writing([](Storage& s, const http::Request& req, http::Response& res, std::uint64_t& at) {
    s.upload(req, res, false, at);
  }));
  server.Put(object, writing([](Storage& s, const http::Request& req, http::Response& res, std::uint64_t& at) {
    s.upload(req, res, true, at);
  }));
  server.Delete(object, writing([](Storage& s, const http::Request& req, http::Response& res, std::uint64_t& at) {
    s.remove(req, res, at);
  }));
  server.Get(R"(/storage/v1/object/(authenticated/|public/)?([A-Za-z0-9_.-]+)/(.+))",
             [storage](const http::Request& req, http::Response& res) {
               std::shared_lock lock(storage->cloud.mu);
               const std::uint64_t seen = storage->cloud.appended();
               storage->download(req, res);
               lock.unlock();
               storage->cloud.flush(seen);  // what it read is on disk before it is shown
             });
}

void loadVideoteca(Cloud& cloud, const std::string& jsonText) {
  const Json doc = Json::parse(jsonText);
  if (!doc.is_array()) throw std::runtime_error("the video table must be a JSON list of grade entries");
  const std::int64_t now = nowMicros();
  Json o = Json::object();
  o["id"] = uuid4();
  o["content_type"] = "application/json";
  o["cache_control"] = "max-age=3600";
  o["size"] = jsonText.size();
  o["etag"] = "\"" + hexEncode(sha256(jsonText)).substr(0, 32) + "\"";
  o["created_at"] = now;
  o["updated_at"] = now;
  o["owner"] = nullptr;
  o["data"] = base64Encode(jsonText);  // kept byte for byte, as uploaded
  cloud.objects("videoteca")["videoteca_completa.json"] = std::move(o);
}

}  // namespace localcloud
