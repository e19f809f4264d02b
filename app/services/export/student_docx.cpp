#include "services/export/student_lists.h"

#include "services/export/file_output.h"
#include "services/export/xml_text.h"

#include <QByteArray>
#include <QList>

#include <zip.h>

namespace exportacion {

namespace {

// A run's content for the text. What XML cannot hold becomes a blank, as in
// every file of the export. A line break ("\r\n", "\n" or "\r") becomes a
// break element and a tab a tab element: inside a run's text a word
// processor shows either as a blank, and a remark's lines would run together.
QString runContent(const QString& text) {
    const QString safe = xmlSafe(text);
    QString out;
    QString chars;
    auto flush = [&] {
        if (!chars.isEmpty())
            out += QStringLiteral("<w:t xml:space=\"preserve\">") + chars + QStringLiteral("</w:t>");
        chars.clear();
    };
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const QChar c = safe.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < safe.size() && safe.at(i + 1) == QLatin1Char('\n'))
                ++i;
            flush();
            out += QStringLiteral("<w:br/>");
        } else if (c == QLatin1Char('\t')) {
            flush();
            out += QStringLiteral("<w:tab/>");
        } else if (c == QLatin1Char('&')) {
            chars += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('<')) {
            chars += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            chars += QStringLiteral("&gt;");
        } else if (c == QLatin1Char('"')) {
            chars += QStringLiteral("&quot;");
        } else {
            chars += c;
        }
    }
    flush();
    return out;
}

QString paragraph(const QString& text) {
    return QStringLiteral("<w:p><w:r>") + runContent(text) + QStringLiteral("</w:r></w:p>");
}

const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
</Types>)";

const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>)";

const char* kDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";

// The heading the list uses is defined here, so every word processor shows
// it as a level-one heading.
const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:sz w:val="22"/><w:lang w:val="es-MX"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240" w:after="120"/><w:jc w:val="left"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b w:val="0"/><w:sz w:val="32"/></w:rPr></w:style>
<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:left w:w="108" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>
</w:styles>)";

QString documentXml(const RegistroDatos& datos, bool withStudents) {
    QString body;
    if (withStudents) {
        body += QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"left\"/></w:pPr>"
                               "<w:r><w:t>ALUMNOS</w:t></w:r></w:p>");
        // Column widths in twentieths of a point: each header fits on one
        // line in the default font; the last takes the rest of the
        // landscape text width.
        const int grid[] = {700, 1500, 4000, 2000, 1400, 900, 3458};
        body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>");
        for (int w : grid)
            body += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(w);
        body += QStringLiteral("</w:tblGrid>");
        auto row = [&](const QStringList& cells) {
            body += QStringLiteral("<w:tr>");
            for (int c = 0; c < cells.size(); ++c)
                body +=
                    QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr>").arg(grid[c]) +
                    paragraph(cells.at(c)) + QStringLiteral("</w:tc>");
            body += QStringLiteral("</w:tr>");
        };
        row(studentListHeader());
        for (int i = 0; i < datos.alumnos.size(); ++i)
            row(studentListRow(datos, i));
        body += QStringLiteral("</w:tbl>");
    }
    // A4 turned on its side: width and height swapped, marked landscape.
    body += QStringLiteral("<w:p/><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
                           "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
                           "w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
               "<w:body>") +
           body + QStringLiteral("</w:body></w:document>");
}

} // namespace

void writeStudentDocx(const RegistroDatos& datos, bool withStudents, const QString& path) {
    // libzip keeps pointers to the buffers until zip_close.
    QList<QByteArray> parts{QByteArray(kContentTypes), QByteArray(kRootRels), QByteArray(kDocumentRels),
                            QByteArray(kStyles), documentXml(datos, withStudents).toUtf8()};
    const char* names[] = {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                           "word/styles.xml", "word/document.xml"};
    // The package is made in memory and written by the checked writer: libzip
    // on a path would write a work file of its own beside it.
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* package = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* zip = package ? zip_open_from_source(package, ZIP_TRUNCATE, &ze) : nullptr;
    if (!zip) {
        const QString text = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        if (package)
            zip_source_free(package);
        throw DocumentError(QStringLiteral("No se pudo crear el documento: ") + text);
    }
    zip_error_fini(&ze);
    // Kept past zip_close, which would free it: it holds the result.
    zip_source_keep(package);
    auto fail = [&](const QString& what, const QString& text) {
        zip_source_free(package);
        throw DocumentError(what + text);
    };
    for (int i = 0; i < parts.size(); ++i) {
        zip_source_t* src =
            zip_source_buffer(zip, parts.at(i).constData(), zip_uint64_t(parts.at(i).size()), 0);
        if (!src || zip_file_add(zip, names[i], src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            const QString text = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            fail(QStringLiteral("No se pudo escribir el documento: "), text);
        }
    }
    if (zip_close(zip) < 0) {
        const QString text = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        fail(QStringLiteral("No se pudo guardar el documento: "), text);
    }
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    bool read =
        zip_source_stat(package, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(package) == 0;
    if (read) {
        bytes.resize(qsizetype(st.size));
        read = zip_source_read(package, bytes.data(), st.size) == zip_int64_t(st.size);
        zip_source_close(package);
    }
    if (!read)
        fail(QStringLiteral("No se pudo guardar el documento: "),
             QString::fromUtf8(zip_error_strerror(zip_source_error(package))));
    zip_source_free(package);
    writeWholeFile(path, bytes);
}

} // namespace exportacion
