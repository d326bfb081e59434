#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The named paper sizes of one "paper.presets" file: one preset a line, five
// TAB-separated fields or more (name, width, height, unit code, DPI). Every
// dialog that offers the sizes shows one store, so what one changes the
// others show; the order of the list is the order of the file, and the file
// is rewritten whole on every change. GUI thread only.
class PaperPresets : public QObject
{
    Q_OBJECT
public:
    // Far more than any painter's list of sizes, and few enough that a full
    // list fills its dialogs at once.
    static constexpr int kMaxCount = 1000;
    static constexpr qint64 kMaxBytes = 256 * 1024;

    struct ParseResult
    {
        QList<QStringList> presets;
        // Lines of five fields whose width or height is not above zero.
        int refused = 0;
        // Presets past kMaxCount, or a text cut at kMaxBytes, were left out.
        bool cut = false;
    };
    // The presets of a file's text in its order. Lines of fewer than five
    // fields are no presets; a text that was cut short loses its last,
    // unfinished line.
    static ParseResult Parse(QByteArray const& text, bool cutShort);

    explicit PaperPresets(QString path, QObject* parent = nullptr);

    QString const& GetPath() const { return mPath; }
    QList<QStringList> const& GetPresets() const { return mPresets; }

    // Reads the file, at most kMaxBytes of it; a missing one is made empty
    // with its folder. What could not be read, or was left out, is told once.
    void Load();
    // Puts the preset first; false, with the user told and nothing changed,
    // when the list is full or the file could not be written.
    bool Add(QStringList const& fields);
    // False, with the user told and nothing changed, when the file could not
    // be written.
    bool Remove(int index);

signals:
    void Reset();
    void Inserted(int index);
    void Removed(int index);

private:
    bool Write(QList<QStringList> const& presets);

    QString mPath;
    QList<QStringList> mPresets;
};
