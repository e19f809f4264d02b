#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

// The rules of the video library and grade content screens, over plain
// values. The table comes from the cloud with no check beyond its top
// level, so it is read here once, defensively: a value of the wrong type
// counts as missing, a video without a text link is left out, and an
// unreadable colour falls back to the grade's.
namespace VideotecaLogic {

using Json = nlohmann::ordered_json;

// Where the video service lives; a deployment sets them in the ".env":
//   VIDEO_SERVICE_DOMAIN=youtube.com
//   VIDEO_SHORT_LINK_HOST=youtu.be
//   VIDEO_THUMBNAIL_HOST=https://img.youtube.com
//   VIDEOTECA_DESTACADO_1_THUMBNAIL=https://...   (2 and 3 likewise)
// A key that is missing, empty or not of its form keeps the default; the
// featured thumbnails have none, and a card without one shows its play icon.
struct VideoServiceSettings {
    QString domain = QStringLiteral("youtube.com");
    QString shortLinkHost = QStringLiteral("youtu.be");
    QString thumbnailHost = QStringLiteral("https://img.youtube.com");
    QList<QUrl> featuredThumbnails{QUrl(), QUrl(), QUrl()};
};

// The settings of the environment file at `envFilePath` (the app's own
// when empty).
VideoServiceSettings loadSettings(const QString& envFilePath = {});

struct Video {
    QString title;
    QString url;
};

struct Category {
    QString name;
    QList<Video> videos;
};

enum class FieldIcon { book, science, people };

struct Campo {
    QString name;
    FieldIcon icon = FieldIcon::book;
    quint32 argb = 0; // the field's colour, or the grade's
    QList<Category> categories;
};

struct Trimester {
    QString title;
    QList<Campo> campos;
};

struct GradeContent {
    QList<Video> semanaInicio;
    QList<Video> semanaCierre;
    QList<Trimester> trimesters;
};

// The grade entry as the grade screen shows it; `gradeArgb` colours the
// fields without a readable colour of their own.
GradeContent readGrade(const Json& entry, quint32 gradeArgb);

// The first entry whose "grade" text is `title`; an empty object when none is.
Json findGrade(const QList<Json>& table, const QString& title);

// "0xFFE91E63" (hexadecimal after "0x" or "0X") or a decimal text, as
// alpha, red, green and blue bytes; none when it does not read as an
// integer of 32 bits.
std::optional<quint32> parseColorHex(const QString& text);

FieldIcon fieldIcon(const QString& name);

// The video id of a link to the video service, or none.
std::optional<QString> extractYoutubeId(const QString& link, const VideoServiceSettings& settings);
// "<thumbnail host>/vi/<id>/hqdefault.jpg", the id kept within its segment.
QUrl thumbnailUrl(const QString& id, const VideoServiceSettings& settings);

// The link as it may be opened: read as given (no trimming) in strict
// mode, scheme http or https (any case) and a host; none otherwise.
std::optional<QUrl> openableLink(const QString& link);

// Grid columns by the width available.
int libraryColumns(int width); // grade and featured grids: 1, 2 from 600, 3 from 900
int camposColumns(int width);  // 1, 2 from 600
int videoColumns(int width);   // 1, 2 from 600, 3 from 900, 4 from 1200

// The grade screen's state and its changes.
enum class PeriodKind { none, semanaInicio, semanaCierre, trimestre };

struct GradeContentState {
    PeriodKind kind = PeriodKind::none;
    int trimester = -1; // the chosen trimester's index, with kind trimestre
    QString label;
    int campo = -1;
    int category = -1;
};

void onPeriodSelected(GradeContentState& state, PeriodKind kind, int trimester, const QString& label);
void onCampoSelected(GradeContentState& state, int campo);
void onCategorySelected(GradeContentState& state, int category);
void onBackFromCampo(GradeContentState& state);
void onBackFromCategory(GradeContentState& state);

// What the content panel shows for a state.
enum class PanelView { prompt, weekVideos, campos, categories, categoryVideos };
PanelView panelView(const GradeContentState& state);

// Whether a sidebar entry shows as selected: a week by its kind, a
// trimester by its title (two trimesters of one title light up together).
bool isWeekSelected(const GradeContentState& state, PeriodKind week);
bool isTrimesterSelected(const GradeContentState& state, const QString& title);

// The parts of the content the state points at; none when it points past
// the content.
const QList<Video>* weekVideos(const GradeContent& content, const GradeContentState& state);
const Trimester* selectedTrimester(const GradeContent& content, const GradeContentState& state);
const Campo* selectedCampo(const GradeContent& content, const GradeContentState& state);
const Category* selectedCategory(const GradeContent& content, const GradeContentState& state);

} // namespace VideotecaLogic
