#include "common/painter/stroke/mouse_recorder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>

#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace {

enum class LineResult
{
    END,
    LINE,
    TOO_LONG,
};

// One line without its line feed, never longer than the limit: a file with
// no line feed at all costs at most the limit in memory.
LineResult read_line(std::istream& is, std::string& line, bool& ended)
{
    line.clear();
    ended = false;
    std::istream::int_type c;
    while ((c = is.get()) != std::istream::traits_type::eof()) {
        if (c == '\n') {
            ended = true;
            return LineResult::LINE;
        }
        if (int(line.size()) >= MouseRecorder::kMaxLineLength)
            return LineResult::TOO_LONG;
        line.push_back(char(c));
    }
    return line.empty() ? LineResult::END : LineResult::LINE;
}

QList<QByteArray> tokens_of(std::string const& line)
{
    return QByteArray::fromStdString(line).simplified().split(' ');
}

bool is_blank(std::string const& line)
{
    return QByteArray::fromStdString(line).trimmed().isEmpty();
}

bool to_finite(QByteArray const& token, double& value)
{
    bool ok = false;
    value = token.toDouble(&ok);
    return ok && std::isfinite(value);
}

// A sample's coordinates are kept as floats: a number beyond their range
// would become infinite there, and such a recording could not be read back.
bool to_finite_float(QByteArray const& token, double& value)
{
    return to_finite(token, value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

bool to_int(QByteArray const& token, int low, int high, int& value)
{
    bool ok = false;
    value = token.toInt(&ok);
    return ok && value >= low && value <= high;
}

void set_error(QString* error, QString const& text)
{
    if (error)
        *error = text;
}

} // namespace

void MouseRecorder::Write(std::ostream& os) const
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << mWidth << ' ' << mHeight << ' ' << '0' << ' ' << mTransform.angle << ' ' << mTransform.sx << ' '
         << mTransform.sy << ' ' << mTransform.fx << ' ' << mTransform.fy << ' ' << mTransform.tx << ' '
         << mTransform.ty << '\n';
    for (Mouse const& m : mSamples) {
        text << double(m.mPos.x) << ' ' << double(m.mPos.y) << ' ' << double(m.mPosPrev.x) << ' '
             << double(m.mPosPrev.y) << ' ' << double(m.mPosPress.x) << ' ' << double(m.mPosPress.y) << ' '
             << (m.mMoved ? 1 : 0) << ' ' << m.mButtons << '\n';
    }
    os << text.str();
}

bool MouseRecorder::Save(QString const& path, QString* error) const
{
    std::ostringstream text;
    Write(text);
    QSaveFile file(path);
    std::string const bytes = text.str();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())
        || !file.commit()) {
        set_error(error, QString("Unable to save the pointer recording to '%1'.").arg(path));
        return false;
    }
    return true;
}

bool MouseRecorder::Read(std::istream& is, QString* error)
{
    mSamples.clear();
    mReplayIndex = 0;
    set_error(error, QString());
    auto refuse = [&](int lineNumber, char const* why) {
        mSamples.clear();
        set_error(error, QString("The pointer recording is damaged at line %1: %2.").arg(lineNumber).arg(why));
        return false;
    };

    std::string line;
    bool ended = false;
    LineResult result = read_line(is, line, ended);
    if (result == LineResult::END)
        return refuse(1, "no header");
    if (result == LineResult::TOO_LONG)
        return refuse(1, "line too long");
    QList<QByteArray> header = tokens_of(line);
    int width = 0, height = 0;
    double t[7] = {};
    if (header.size() != 10 || !to_int(header[0], 1, kMaxCanvasSide, width)
        || !to_int(header[1], 1, kMaxCanvasSide, height) || header[2].size() != 1)
        return refuse(1, "bad header");
    for (int i = 0; i < 7; ++i)
        if (!to_finite(header[3 + i], t[i]))
            return refuse(1, "bad header");

    std::vector<Mouse> samples;
    for (int lineNumber = 2;; ++lineNumber) {
        result = read_line(is, line, ended);
        if (result == LineResult::END)
            break;
        if (result == LineResult::TOO_LONG)
            return refuse(lineNumber, "line too long");
        if (is_blank(line))
            continue;
        QList<QByteArray> const fields = tokens_of(line);
        if (fields.size() < 8 && !ended && is.peek() == std::istream::traits_type::eof()) {
            // The end of the file came before the button state: the sample
            // is dropped and the ones before it are kept.
            set_error(error, QString("The last line of the pointer recording is cut short; it was left out."));
            break;
        }
        if (fields.size() != 8)
            return refuse(lineNumber, "wrong number of fields");
        if (int(samples.size()) >= kMaxSamples)
            return refuse(lineNumber, "too many samples");
        double v[6];
        for (int i = 0; i < 6; ++i)
            if (!to_finite_float(fields[i], v[i]))
                return refuse(lineNumber, "bad number");
        int moved = 0, buttons = 0;
        if (!to_int(fields[6], 0, 1, moved) || !to_int(fields[7], 0, Mouse::MIDDLE_BUTTON, buttons))
            return refuse(lineNumber, "bad number");
        Mouse sample;
        sample.mPos = Coord2d<float>(float(v[0]), float(v[1]));
        sample.mPosPrev = Coord2d<float>(float(v[2]), float(v[3]));
        sample.mPosPress = Coord2d<float>(float(v[4]), float(v[5]));
        sample.mMoved = moved != 0;
        sample.mButtons = buttons;
        samples.push_back(sample);
    }
    mWidth = width;
    mHeight = height;
    mTransform.angle = t[0];
    mTransform.sx = t[1];
    mTransform.sy = t[2];
    mTransform.fx = t[3];
    mTransform.fy = t[4];
    mTransform.tx = t[5];
    mTransform.ty = t[6];
    mSamples = std::move(samples);
    return true;
}

bool MouseRecorder::Load(QString const& path, QString* error)
{
    std::ifstream file(path.toUtf8().toStdString(), std::ios::binary);
    if (!file) {
        mSamples.clear();
        mReplayIndex = 0;
        set_error(error, QString("Unable to open the pointer recording '%1'.").arg(path));
        return false;
    }
    return Read(file, error);
}
