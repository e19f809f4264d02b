/*
 * Reads a grade's JSON into video content and the video service settings from an env file, and
 * holds the rules the grade screen runs on: the panel to show, grid columns, link checks and the
 * selection state changes. The readers treat a missing or wrong-typed value as absent rather than
 * failing. Strings read empty, lists read empty, non-object items are skipped, and a video without
 * a string url is dropped. The state functions only set indices; selectedTrimester, selectedCampo
 * and selectedCategory check each index against the content, so an index out of range gives null.
 */
#include "pages/videoteca/videoteca_logic.h"

#include "utils/env_file.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace VideotecaLogic {

namespace {

// The value under `key` when it is of the wanted kind; anything else
// (missing, null, another type) reads as missing.
const Json* member(const Json& object, const char* key) {
    // A non-object, such as null or an array, has no members.
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString textOf(const Json& object, const char* key) {
    const Json* v = member(object, key);
    // Anything but a string reads as an empty text. optionalTextOf tells absent from empty
    // instead.
    return v && v->is_string() ? QString::fromStdString(v->get_ref<const std::string&>()) : QString();
}

std::optional<QString> optionalTextOf(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string&>());
}

// A list that is not a list reads as an empty one.
const Json& listOf(const Json& object, const char* key) {
    // A reference to a static empty array can be returned and ranged over by the caller.
    static const Json empty = Json::array();
    const Json* v = member(object, key);
    return v && v->is_array() ? *v : empty;
}

QList<Video> readVideos(const Json& list) {
    QList<Video> videos;
    if (!list.is_array())
        return videos;
    for (const Json& item : list) {
        // Without a link there is nothing to open.
        const auto url = optionalTextOf(item, "url");
        if (!url)
            continue;
        videos.append({textOf(item, "title"), *url});
    }
    return videos;
}

bool isHostName(const QString& text) {
    // This needs two or more dot-separated labels of letters, digits and inner hyphens, none
    // starting or ending with a hyphen, so a single label like "localhost" fails.
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return host.match(text).hasMatch();
}

std::optional<QUrl> webLink(const QString& text) {
    return openableLink(text);
}

} // namespace

VideoServiceSettings loadSettings(const QString& envFilePath) {
    VideoServiceSettings settings;
    const auto values = EnvFile::readValues(envFilePath);
    const QString domain = values.value(QStringLiteral("VIDEO_SERVICE_DOMAIN")).trimmed();
    // Each value counts only when it passes its check; otherwise the field keeps the value
    // VideoServiceSettings starts with.
    if (isHostName(domain))
        settings.domain = domain;
    const QString shortHost = values.value(QStringLiteral("VIDEO_SHORT_LINK_HOST")).trimmed();
    if (isHostName(shortHost))
        settings.shortLinkHost = shortHost;
    const QString thumbnails = values.value(QStringLiteral("VIDEO_THUMBNAIL_HOST")).trimmed();
    // The thumbnail host must be an openable link with no path but an optional "/" and no query:
    // only scheme and host.
    if (const auto link = webLink(thumbnails);
        link && (link->path().isEmpty() || link->path() == QLatin1String("/")) && !link->hasQuery())
        settings.thumbnailHost = thumbnails;
    // There is one key per slot, numbered from 1, so slot 0 reads VIDEOTECA_DESTACADO_1_THUMBNAIL.
    // A value that is not openable leaves that slot as it was.
    for (int i = 0; i < settings.featuredThumbnails.size(); ++i) {
        const QString key = QStringLiteral("VIDEOTECA_DESTACADO_%1_THUMBNAIL").arg(i + 1);
        if (const auto link = webLink(values.value(key).trimmed()))
            settings.featuredThumbnails[i] = *link;
    }
    return settings;
}

GradeContent readGrade(const Json& entry, quint32 gradeArgb) {
    GradeContent content;
    content.semanaInicio = readVideos(listOf(entry, "semana_inicio"));
    content.semanaCierre = readVideos(listOf(entry, "semana_cierre"));
    for (const Json& t : listOf(entry, "trimesters")) {
        if (!t.is_object())
            continue;
        Trimester trimester;
        trimester.title = textOf(t, "trimester");
        for (const Json& f : listOf(t, "campos_formativos")) {
            if (!f.is_object())
                continue;
            Campo campo;
            campo.name = textOf(f, "name");
            campo.icon = fieldIcon(textOf(f, "icon"));
            const auto color = parseColorHex(textOf(f, "colorHex"));
            // A field without a readable colour takes the grade's.
            campo.argb = color ? *color : gradeArgb;
            for (const Json& c : listOf(f, "categories")) {
                if (!c.is_object())
                    continue;
                campo.categories.append({textOf(c, "name"), readVideos(listOf(c, "videos"))});
            }
            trimester.campos.append(std::move(campo));
        }
        content.trimesters.append(std::move(trimester));
    }
    return content;
}

// The first entry whose "grade" string equals the title wins. With no match, the empty object
// reads through readGrade as content with no videos and no trimesters.
Json findGrade(const QList<Json>& table, const QString& title) {
    for (const Json& entry : table) {
        if (const auto grade = optionalTextOf(entry, "grade"); grade && *grade == title)
            return entry;
    }
    return Json::object();
}

std::optional<quint32> parseColorHex(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    qulonglong value = 0;
    // Hex needs "0x" (any case) and 1 to 8 digits. Decimal needs 1 to 10 digits, so "4294967296"
    // passes the pattern but fails the range check below.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
        if (!hex.match(digits).hasMatch())
            return std::nullopt;
        value = digits.toULongLong(&ok, 16);
    } else {
        static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}$"));
        if (!decimal.match(t).hasMatch())
            return std::nullopt;
        value = t.toULongLong(&ok, 10);
    }
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(value);
}

FieldIcon fieldIcon(const QString& name) {
    if (name == QLatin1String("people"))
        return FieldIcon::people;
    if (name == QLatin1String("science"))
        return FieldIcon::science;
    // Any other name, an empty one included, falls back to book.
    return FieldIcon::book;
}

std::optional<QString> extractYoutubeId(const QString& link, const VideoServiceSettings& settings) {
    auto nonEmpty = [](const QString& id) -> std::optional<QString> {
        if (id.isEmpty())
            return std::nullopt;
        return id;
    };
    // For the watch form the id runs from the first "v=" to the next '&': ".../watch?v=abc&t=5"
    // gives "abc".
    const QString watch = settings.domain + QStringLiteral("/watch?v=");
    if (link.contains(watch)) {
        const QStringList pieces = link.split(QStringLiteral("v="));
        return nonEmpty(pieces.value(1).section(QLatin1Char('&'), 0, 0));
    }
    // For the short form the id runs from the host's slash to the first '?': host + "/abc?t=5"
    // gives "abc".
    const QString shortMarker = settings.shortLinkHost + QLatin1Char('/');
    if (link.contains(shortMarker)) {
        const QStringList pieces = link.split(shortMarker);
        return nonEmpty(pieces.value(1).section(QLatin1Char('?'), 0, 0));
    }
    // Otherwise the link is parsed strictly. The service domain in the host takes the decoded "v"
    // query item, and the short host takes the first path segment.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host();
    if (host.contains(settings.domain))
        return nonEmpty(QUrlQuery(url).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded));
    if (host.contains(settings.shortLinkHost)) {
        const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return segments.isEmpty() ? std::nullopt : nonEmpty(segments.first());
    }
    return std::nullopt;
}

QUrl thumbnailUrl(const QString& id, const VideoServiceSettings& settings) {
    // Trailing slashes are stripped and the id is percent-encoded, so a host ending in "/" with
    // the id "abc" gives host + "/vi/abc/hqdefault.jpg".
    QString host = settings.thumbnailHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl::fromEncoded(host.toUtf8() + "/vi/" + QUrl::toPercentEncoding(id) + "/hqdefault.jpg",
                             QUrl::StrictMode);
}

std::optional<QUrl> openableLink(const QString& link) {
    // Read exactly as stored: a link with blanks around it is not a link
    // of the table's form, and trimming it would open what nobody wrote.
    const QUrl url(link, QUrl::StrictMode);
    // Only absolute http or https links, in any case, with a host pass.
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
        scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

int libraryColumns(int width) {
    // A width of 750 gives 2 library columns, 2 field columns and 2 video columns; 1000 gives 3, 2
    // and 3.
    return width >= 900 ? 3 : width >= 600 ? 2 : 1;
}

int camposColumns(int width) {
    return width >= 600 ? 2 : 1;
}

int videoColumns(int width) {
    return width >= 1200 ? 4 : width >= 900 ? 3 : width >= 600 ? 2 : 1;
}

void onPeriodSelected(GradeContentState& state, PeriodKind kind, int trimester, const QString& label) {
    // A new period clears field and category. The trimester index is kept only for a trimester;
    // otherwise it is set to -1.
    state.kind = kind;
    state.trimester = kind == PeriodKind::trimestre ? trimester : -1;
    state.label = label;
    state.campo = -1;
    state.category = -1;
}

void onCampoSelected(GradeContentState& state, int campo) {
    // A new field clears the category, so a stale category index never carries over.
    state.campo = campo;
    state.category = -1;
}

void onCategorySelected(GradeContentState& state, int category) {
    state.category = category;
}

void onBackFromCampo(GradeContentState& state) {
    state.campo = -1;
    state.category = -1;
}

void onBackFromCategory(GradeContentState& state) {
    state.category = -1;
}

PanelView panelView(const GradeContentState& state) {
    switch (state.kind) {
    case PeriodKind::none:
        return PanelView::prompt;
    case PeriodKind::semanaInicio:
    case PeriodKind::semanaCierre:
        return PanelView::weekVideos;
    case PeriodKind::trimestre:
        break;
    }
    // Only the indices decide here; whether they exist in the content is left to the selected*
    // readers.
    if (state.campo < 0)
        return PanelView::campos;
    if (state.category < 0)
        return PanelView::categories;
    return PanelView::categoryVideos;
}

bool isWeekSelected(const GradeContentState& state, PeriodKind week) {
    return state.kind == week;
}

bool isTrimesterSelected(const GradeContentState& state, const QString& title) {
    // The trimester is matched by its label, not its index, so trimesters with the same title all
    // show as selected.
    return state.kind == PeriodKind::trimestre && state.label == title;
}

// This is null for any kind but the two weeks.
const QList<Video>* weekVideos(const GradeContent& content, const GradeContentState& state) {
    if (state.kind == PeriodKind::semanaInicio)
        return &content.semanaInicio;
    if (state.kind == PeriodKind::semanaCierre)
        return &content.semanaCierre;
    return nullptr;
}

const Trimester* selectedTrimester(const GradeContent& content, const GradeContentState& state) {
    if (state.kind != PeriodKind::trimestre || state.trimester < 0 || state.trimester >= content.trimesters.size())
        return nullptr;
    return &content.trimesters.at(state.trimester);
}

const Campo* selectedCampo(const GradeContent& content, const GradeContentState& state) {
    const Trimester* trimester = selectedTrimester(content, state);
    if (!trimester || state.campo < 0 || state.campo >= trimester->campos.size())
        return nullptr;
    return &trimester->campos.at(state.campo);
}

const Category* selectedCategory(const GradeContent& content, const GradeContentState& state) {
    const Campo* campo = selectedCampo(content, state);
    if (!campo || state.category < 0 || state.category >= campo->categories.size())
        return nullptr;
    return &campo->categories.at(state.category);
}

} // namespace VideotecaLogic
