#include "common/qt/dialogs/paper_presets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

#include "common/core/messages.h"
#include "common/core/regular_file.h"

namespace {

QString open_failure(QString const& path) { return PaperPresets::tr("Can not open file '%1'").arg(path); }

// Each text is told once, however many dialogs load the same file.
void tell_once(QString const& text, bool error)
{
    static QString lastTold;
    if (text == lastTold)
        return;
    lastTold = text;
    if (error)
        show_error(text);
    else
        show_warning(text);
}

bool above_zero(QString const& field)
{
    bool ok = false;
    double const value = field.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0.0;
}

QByteArray file_text(QList<QStringList> const& presets)
{
    QByteArray text;
    for (QStringList const& fields : presets)
        text += (fields.join('\t') + '\n').toLocal8Bit();
    return text;
}

} // namespace

PaperPresets::ParseResult PaperPresets::Parse(QByteArray const& text, bool cutShort)
{
    ParseResult result;
    QByteArray whole = text;
    if (cutShort) {
        whole.truncate(whole.lastIndexOf('\n') + 1);
        result.cut = true;
    }
    for (QByteArray const& bytes : whole.split('\n')) {
        QString line = QString::fromLocal8Bit(bytes);
        if (line.endsWith('\r'))
            line.chop(1);
        QStringList const fields = line.split('\t');
        if (fields.size() < 5)
            continue;
        // A size of zero or less, or none, would become the boxes' smallest.
        if (!above_zero(fields.at(1)) || !above_zero(fields.at(2))) {
            ++result.refused;
            continue;
        }
        if (result.presets.size() == kMaxCount) {
            result.cut = true;
            break;
        }
        result.presets.append(fields);
    }
    return result;
}

PaperPresets::PaperPresets(QString path, QObject* parent)
    : QObject(parent)
    , mPath(std::move(path))
{
}

void PaperPresets::Load()
{
    // A presets file that cannot be read or made leaves the list empty: the
    // window still opens, and adding or removing tells its own failure.
    mPresets.clear();
    QFile file(mPath);
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(mPath).absolutePath());
        if (!file.open(QIODevice::WriteOnly))
            tell_once(open_failure(mPath), true);
        emit Reset();
        return;
    }
    // A FIFO or a device in its place would hold the open: such a file is unreadable.
    if (!open_regular_file(file)) {
        tell_once(open_failure(mPath), true);
        emit Reset();
        return;
    }
    QByteArray text = file.read(kMaxBytes + 1);
    bool const cutShort = text.size() > kMaxBytes;
    if (cutShort)
        text.truncate(int(kMaxBytes));
    ParseResult read = Parse(text, cutShort);
    mPresets = std::move(read.presets);
    emit Reset();

    QStringList told;
    if (read.refused == 1)
        told << tr("A preset in '%1' has a width or height that is not a number above zero; it is left out.").arg(mPath);
    else if (read.refused > 1)
        told << tr("%1 presets in '%2' have a width or height that is not a number above zero; they are left out.")
                    .arg(read.refused)
                    .arg(mPath);
    if (read.cut)
        told << tr("'%1' holds more presets than the list takes; only the first %2 are shown.")
                    .arg(mPath)
                    .arg(mPresets.size());
    if (!told.isEmpty())
        tell_once(told.join("\n\n"), false);
}

bool PaperPresets::Write(QList<QStringList> const& presets)
{
    QByteArray const text = file_text(presets);
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    QSaveFile file(mPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        show_error(open_failure(mPath));
        return false;
    }
    return true;
}

bool PaperPresets::Add(QStringList const& fields)
{
    QList<QStringList> presets = mPresets;
    presets.prepend(fields);
    // What the file would hold is read back whole at the next start.
    if (presets.size() > kMaxCount || file_text(presets).size() > kMaxBytes) {
        show_error(tr("The list of presets is full; remove one before adding another."));
        return false;
    }
    if (!Write(presets))
        return false;
    mPresets = std::move(presets);
    emit Inserted(0);
    return true;
}

bool PaperPresets::Remove(int index)
{
    if (index < 0 || index >= mPresets.size())
        return false;
    QList<QStringList> presets = mPresets;
    presets.removeAt(index);
    if (!Write(presets))
        return false;
    mPresets = std::move(presets);
    emit Removed(index);
    return true;
}
