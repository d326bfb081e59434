#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <map>

namespace {

QString source_root()
{
    return QDir::cleanPath(QStringLiteral(VELLORA_SOURCE_RESOURCES "/.."));
}

// Every resource path the resource files of the tree hold, with the
// folders they make.
struct ResourceIndex
{
    QSet<QString> files;
    QSet<QString> folders;
    QStringList missingSources;
};

ResourceIndex read_resource_files()
{
    ResourceIndex index;
    QDirIterator it(source_root(), {"*.qrc"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        if (path.contains("/build/"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString prefix;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == QLatin1String("qresource")) {
                prefix = xml.attributes().value("prefix").toString();
            } else if (xml.name() == QLatin1String("file")) {
                QString const alias = xml.attributes().value("alias").toString();
                QString const source = xml.readElementText();
                QString const name = QDir::cleanPath("/" + prefix + "/" + (alias.isEmpty() ? source : alias));
                index.files.insert(name);
                for (QString folder = QFileInfo(name).path(); folder != "/"; folder = QFileInfo(folder).path())
                    index.folders.insert(folder);
                if (!QFileInfo::exists(QFileInfo(path).dir().filePath(source)))
                    index.missingSources << path + ": " + source;
            }
        }
    }
    return index;
}

// The ":/..." names written in the sources, each with the first file that
// names it. Patterns and stems ("timeline-*", "%1x%1", ":/icons/final/...") and
// prefixes ending in "/" are built on, not opened.
std::map<QString, QString> named_resources()
{
    std::map<QString, QString> names;
    QRegularExpression const literal(QStringLiteral("\":(/[^\"\\s]*)\""));
    QDirIterator it(source_root() + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString const text = QString::fromUtf8(file.readAll());
        for (QRegularExpressionMatchIterator m = literal.globalMatch(text); m.hasNext();) {
            QString const name = m.next().captured(1);
            if (name.contains('*') || name.contains('%') || name.contains("...") || name.endsWith('/'))
                continue;
            names.emplace(QDir::cleanPath(name), QDir(source_root()).relativeFilePath(path));
        }
    }
    return names;
}

} // namespace

// A name the code opens that no resource file holds shows a blank button or
// a coded stand-in.
TEST(ResourcePaths, EveryResourceTheSourcesNameIsInAResourceFile)
{
    ResourceIndex const index = read_resource_files();
    EXPECT_TRUE(index.missingSources.isEmpty()) << index.missingSources.join("\n").toStdString();
    std::map<QString, QString> const names = named_resources();
    // The scan found the names it should: a broken scan must not pass.
    ASSERT_TRUE(names.count("/configs/style.qss"));
    ASSERT_TRUE(names.count("/icons/final/hires/swap.png"));
    for (auto const& [name, where] : names) {
        // A picture may be named without its suffix; a folder is walked.
        bool const held = index.files.contains(name) || index.files.contains(name + ".png")
                          || index.folders.contains(name);
        EXPECT_TRUE(held) << "\":" << name.toStdString() << "\" named in " << where.toStdString();
    }
}
