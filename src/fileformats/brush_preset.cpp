#include "fileformats/brush_preset.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QTextStream>

#include <climits>
#include <cmath>
#include <vector>

#include "common/core/data_folder_write.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/core/gradient.h"
#include "common/core/metadata_handler.h"
#include "common/core/regular_file.h"

namespace {

using BrushIds = BrushTindraParameterIds::Enum;
using StringsIds = StringsParameterIds::Enum;

constexpr int kVersion = 150;
constexpr int kStops = Gradient::STOP_COUNT;
// Colour form: the fields up to the blending-mode code; the block starts at 11.
constexpr int kColorFields = 10;
constexpr int kColorBlock = 11;
// Gradient form: likewise up to field 45; the block starts at 47.
constexpr int kGradientFields = 46;
constexpr int kGradientBlock = 47;
// Normalised values are written on this scale.
constexpr float kNormal = 100000.0f;
// Mode i is written as code kBlendCodes[i]; the table is its own inverse.
constexpr int kBlendCodes[4] = {2, 1, 0, 3};
// A preset icon is a small picture; larger ones are refused before decoding.
constexpr qint64 kMaxIconPixels = 4096 * 4096;

// A field as an unsigned decimal number; anything else counts as 0.
unsigned number(QString const& field)
{
    bool ok = false;
    unsigned const value = field.toUInt(&ok, 10);
    return ok ? value : 0;
}

int clamped_int(unsigned value)
{
    return value > unsigned(INT_MAX) ? INT_MAX : int(value);
}

// The parameter's value as the user interface has it, before any rounding
// to the range map's step, re-expressed on from..to. With the maps' step of
// 1, the rounded value would turn an opacity of 0.3 into 0.
float input_on_scale(ParameterFloat const* parameter, float from, float to)
{
    RangeMap const& map = *parameter->mpRangeMap;
    double const u = parameter->GetInputValueWithoutRounding();
    double const t = (u - double(map.mInFrom)) / (double(map.mInTo) - double(map.mInFrom));
    return clamp_to_range(float((double(to) - double(from)) * t + double(from)), from, to);
}

int normalised(ParameterFloat const* parameter)
{
    return int(input_on_scale(parameter, 0.0f, kNormal));
}

int opacity_code(BrushTindra* brush)
{
    return int(input_on_scale(brush->mParameters.GetFloat(BrushIds::OPACITY), 1.0f, 100.0f));
}

int blend_code(BrushTindra* brush)
{
    int const mode = brush->mParameters.GetEnum(BrushIds::BLENDING_MODE)->mValue;
    return mode >= 0 && mode <= 3 ? kBlendCodes[mode] : 2;
}

int blend_mode(unsigned code)
{
    return code <= 3 ? kBlendCodes[code] : 0;
}

bool is_block_key(QString const& key)
{
    return key.size() == 1 && key[0] >= QLatin1Char('A') && key[0] <= QLatin1Char('O');
}

bool is_marker(QString const& key)
{
    return key == QLatin1String("BRU") || key == QLatin1String("END");
}

void set_flag(ParameterBool* parameter, bool value)
{
    parameter->mValue = value;
    parameter->OnChange();
}

void apply_block_value(BrushTindra* brush, char key, unsigned value)
{
    Parameters<StringsIds>& strings = brush->mStrings.mStringsParameters;
    Parameters<BrushIds>& own = brush->mParameters;
    auto const normal = [&](StringsIds id) { strings.GetFloat(id)->SetInputValue(float(value), 0.0f, kNormal); };
    switch (key) {
    case 'A': {
        ParameterEnum* const mode = strings.GetEnum(StringsIds::MOUSE_FOLLOW_MODE);
        mode->mValue = value == 1 || value == 2 ? int(value) : 0;
        mode->OnChange();
        break;
    }
    case 'B': strings.GetInt(StringsIds::PART_NUM)->SetOutputValue(clamped_int(value)); break;
    case 'C': normal(StringsIds::NORM_LEN); break;
    case 'D': own.GetInt(BrushIds::STEP)->SetOutputValue(clamped_int(value)); break;
    case 'E': normal(StringsIds::VEL_INF); break;
    case 'F': normal(StringsIds::SLOW_1); break;
    case 'G': normal(StringsIds::MASS_1); break;
    case 'H': normal(StringsIds::MASS_2); break;
    case 'I': normal(StringsIds::DIST_Z); break;
    case 'J': normal(StringsIds::RANDD); break;
    case 'K': own.GetInt(BrushIds::DETAIL)->SetOutputValue(clamped_int(value)); break;
    case 'L': {
        // Codes 10 down to 1 stand for fades 1 to 10; 0 for none.
        float const fade = value > 0 ? 11.0f - float(value) : 0.0f;
        own.GetFloat(BrushIds::FADE)->SetOutputValue(fade);
        break;
    }
    case 'M': set_flag(own.GetBool(BrushIds::DO_FILL), value != 0); break;
    case 'N': set_flag(own.GetBool(BrushIds::USE_SPLINES), value != 0); break;
    case 'O': set_flag(own.GetBool(BrushIds::USE_ANTI_ALIASING), value != 0); break;
    default: break;
    }
}

// What a record holds before the block, read without touching anything.
struct RecordHead
{
    bool mUsesColor = false;
    ColorA<unsigned char> mColor;
    bool mUseTime = false;
    float mTimeValue = 0.0f;
    bool mActive[kStops] = {};
    QColor mStops[kStops];
    unsigned mOpacityCode = 0;
    unsigned mBlendCode = 0;
    int mBlock = 0;
};

bool read_head(QStringList const& fields, RecordHead& head)
{
    if (fields.size() < 2)
        return false;
    bool isNumber = false;
    int const version = fields[1].toInt(&isNumber, 10);
    if (!isNumber || (version != kVersion && version <= 1999))
        return false;
    if (fields.size() < 3)
        return false;
    head.mUsesColor = fields[2] == QLatin1String("C");
    auto const byte = [&](int i) { return (unsigned char)(number(fields[i]) & 0xFF); };
    if (head.mUsesColor) {
        if (fields.size() < kColorFields)
            return false;
        head.mColor = ColorA<unsigned char>(byte(5), byte(4), byte(3), 255);
        head.mOpacityCode = number(fields[7]);
        head.mBlendCode = number(fields[9]);
        head.mBlock = kColorBlock;
        return true;
    }
    if (fields.size() < kGradientFields)
        return false;
    head.mUseTime = number(fields[3]) != 0;
    // Read as a number, not as an integer: a time of 2.5 is written as "2.5".
    bool isTime = false;
    float const time = fields[4].toFloat(&isTime);
    head.mTimeValue = isTime && std::isfinite(time) && time > 0.0f ? time : 0.0f;
    for (int i = 0; i < kStops; ++i) {
        head.mActive[i] = fields[5 + i] == QLatin1String("T");
        int const c = 14 + 3 * i;
        head.mStops[i] = QColor(byte(c), byte(c + 1), byte(c + 2), 255);
    }
    head.mOpacityCode = number(fields[43]);
    head.mBlendCode = number(fields[45]);
    head.mBlock = kGradientBlock;
    return true;
}

} // namespace

BrushPreset::BrushPreset() = default;

void BrushPreset::SetFromBrush(BrushTindra* brush, ColorA<unsigned char> const* color, Gradient const* gradient,
                               bool useColor)
{
    if (!brush || (useColor ? !color : !gradient)) {
        // Without what it should carry there is no record to keep.
        mRecord.clear();
        return;
    }
    QString record;
    QTextStream stream(&record);
    stream << "V|" << kVersion << "|" << (useColor ? "C" : "G");
    if (useColor) {
        stream << "|" << int(color->r) << "|" << int(color->g) << "|" << int(color->b) << "|P|"
               << opacity_code(brush) << "|S";
    } else {
        stream << "|" << (gradient->mUseTime ? 1 : 0) << "|" << gradient->mTimeValue;
        for (int i = 0; i < kStops; ++i)
            stream << "|" << (gradient->mColorsActive[std::size_t(i)] ? "T" : "F");
        for (int i = 0; i < kStops; ++i) {
            QColor const& c = gradient->mColors[std::size_t(i)];
            stream << "|" << c.red() << "|" << c.green() << "|" << c.blue();
        }
        stream << "|||" << opacity_code(brush) << "|";
    }
    stream << "|" << blend_code(brush) << "|BRU";
    WriteParameterBlock(stream, brush);
    stream << "|END";
    stream.flush();
    mRecord = record;
}

void BrushPreset::WriteParameterBlock(QTextStream& stream, BrushTindra* brush)
{
    Parameters<StringsIds>& strings = brush->mStrings.mStringsParameters;
    Parameters<BrushIds>& own = brush->mParameters;
    int const mode = strings.GetEnum(StringsIds::MOUSE_FOLLOW_MODE)->mValue;
    int const fade = int(own.GetFloat(BrushIds::FADE)->GetInputValue(0.0f, 10.0f));
    auto const flag = [&](BrushIds id) { return own.GetBool(id)->mValue ? 1 : 0; };
    stream << "|A|" << (mode == 1 || mode == 2 ? mode : 0)
           << "|B|" << strings.GetInt(StringsIds::PART_NUM)->mValue
           << "|C|" << normalised(strings.GetFloat(StringsIds::NORM_LEN))
           << "|D|" << own.GetInt(BrushIds::STEP)->mValue
           << "|E|" << normalised(strings.GetFloat(StringsIds::VEL_INF))
           << "|F|" << normalised(strings.GetFloat(StringsIds::SLOW_1))
           << "|G|" << normalised(strings.GetFloat(StringsIds::MASS_1))
           << "|H|" << normalised(strings.GetFloat(StringsIds::MASS_2))
           << "|I|" << normalised(strings.GetFloat(StringsIds::DIST_Z))
           << "|J|" << normalised(strings.GetFloat(StringsIds::RANDD))
           << "|K|" << own.GetInt(BrushIds::DETAIL)->mValue
           << "|L|" << float(fade >= 1 ? 11 - fade : 0)
           << "|M|" << flag(BrushIds::DO_FILL)
           << "|N|" << flag(BrushIds::USE_SPLINES)
           << "|O|" << flag(BrushIds::USE_ANTI_ALIASING);
}

bool BrushPreset::ReadParameterBlock(QStringList const& fields, int& index, BrushTindra* brush)
{
    int const count = fields.size();
    // The whole block is checked first, so that a bad key changes nothing.
    for (int i = index; i < count;) {
        QString const& key = fields[i++];
        if (is_marker(key))
            continue;
        if (i >= count)
            break;
        ++i;
        if (!is_block_key(key))
            return false;
    }
    // The follow mode goes first: switching it loads that mode's own values,
    // which the rest of the block and the default below then override.
    auto const apply = [&](bool modeOnly) {
        int i = index;
        while (i < count) {
            QString const& key = fields[i++];
            if (is_marker(key))
                continue;
            // A key without a value at the very end is passed over.
            if (i >= count)
                break;
            char const code = key[0].toLatin1();
            unsigned const value = number(fields[i++]);
            if ((code == 'A') == modeOnly)
                apply_block_value(brush, code, value);
        }
        return i;
    };
    apply(true);
    // A block without "O" leaves anti-aliasing off.
    set_flag(brush->mParameters.GetBool(BrushIds::USE_ANTI_ALIASING), false);
    index = apply(false);
    return true;
}

bool BrushPreset::ApplyToBrush(BrushTindra* brush, bool applyBlendingMode, ColorA<unsigned char>* color,
                               Gradient* gradient, bool* usesColor) const
{
    if (!brush || mRecord.isEmpty())
        return false;
    QStringList const fields = mRecord.split(QLatin1Char('|'));
    RecordHead head;
    if (!read_head(fields, head))
        return false;
    int index = head.mBlock;
    // Fails before anything is set when the block is malformed.
    if (!ReadParameterBlock(fields, index, brush))
        return false;

    if (usesColor)
        *usesColor = head.mUsesColor;
    if (head.mUsesColor && color)
        *color = head.mColor;
    if (!head.mUsesColor && gradient) {
        gradient->mUseTime = head.mUseTime;
        gradient->mTimeValue = head.mTimeValue;
        gradient->mTimeSettingsValid = true;
        for (int i = 0; i < kStops; ++i)
            gradient->SetColorActive(i, head.mActive[i]);
        for (int i = 0; i < kStops; ++i)
            gradient->SetColor(i, head.mStops[i]);
    }
    brush->mParameters.GetFloat(BrushIds::OPACITY)->SetInputValue(float(head.mOpacityCode), 1.0f, 100.0f);
    if (applyBlendingMode) {
        ParameterEnum* const mode = brush->mParameters.GetEnum(BrushIds::BLENDING_MODE);
        mode->mValue = blend_mode(head.mBlendCode);
        mode->OnChange();
    }
    return true;
}

bool BrushPreset::SaveToFile(QString const& path)
{
    mError.clear();
    if (mRecord.isEmpty()) {
        mError = QStringLiteral("The brush preset is empty.");
        return false;
    }
    QByteArray const format = QFileInfo(path).suffix().toLatin1();
    QByteArray picture;
    {
        QBuffer buffer(&picture);
        if (mIcon.isNull() || !buffer.open(QIODevice::WriteOnly) || !mIcon.save(&buffer, format.constData())) {
            mError = QStringLiteral("The icon can not be written as a '%1' picture.").arg(QString::fromLatin1(format));
            return false;
        }
    }
    QByteArray const text = mRecord.toUtf8();
    MetadataHandler handler;
    std::vector<unsigned char> content;
    if (!handler.Write(reinterpret_cast<unsigned char const*>(picture.constData()), std::size_t(picture.size()),
                       text.constData(), content)) {
        mError = QString::fromStdString(handler.GetError());
        return false;
    }
    mError = folder_write_refusal(path, QFileInfo(path).absolutePath());
    if (!mError.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<char const*>(content.data()), qint64(content.size())) != qint64(content.size())
        || !file.commit()) {
        mError = file.errorString();
        return false;
    }
    return true;
}

bool BrushPreset::LoadFromFile(QString const& path)
{
    mError.clear();
    QFile file(path);
    if (!open_regular_file(file, &mError))
        return false;
    // Bounded before anything is read; the file may still grow meanwhile.
    QByteArray const data = file.size() > MetadataHandler::kMaxFileSize
                                ? QByteArray()
                                : file.read(MetadataHandler::kMaxFileSize + 1);
    if (file.size() > MetadataHandler::kMaxFileSize || data.size() > MetadataHandler::kMaxFileSize) {
        mError = QStringLiteral("The file is too large.");
        return false;
    }
    return LoadFromData(data);
}

bool BrushPreset::LoadFromData(QByteArray const& data)
{
    mError.clear();
    if (data.size() > MetadataHandler::kMaxFileSize) {
        mError = QStringLiteral("The file is too large.");
        return false;
    }
    MetadataHandler handler;
    if (!handler.Read(reinterpret_cast<unsigned char const*>(data.constData()), std::size_t(data.size()))) {
        mError = QString::fromStdString(handler.GetError());
        return false;
    }
    QString const record = QString::fromUtf8(handler.GetText().data(), int(handler.GetText().size()));
    if (record.isEmpty()) {
        mError = QStringLiteral("The file holds an empty brush preset.");
        return false;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QSize const size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxIconPixels) {
        mError = QStringLiteral("The picture is too large or damaged.");
        return false;
    }
    QImage const image = reader.read();
    if (image.isNull()) {
        mError = QStringLiteral("The picture can not be decoded: %1").arg(reader.errorString());
        return false;
    }
    // Record and icon change together, only when both were read.
    mRecord = record;
    mIcon = QPixmap::fromImage(image);
    return true;
}

QString file_name_to_display_name(QString const& name)
{
    auto const separator = [](QChar c) { return c == QLatin1Char('_') || c == QLatin1Char(' '); };
    QString s = name;
    int i = 0;
    while (i < s.size()) {
        if (i == 0)
            s[0] = s[0].toUpper();
        if (separator(s[i])) {
            s[i] = QLatin1Char(' ');
            if (i + 1 < s.size())
                s[i + 1] = s[i + 1].toUpper();
        }
        if (s[i] == QLatin1Char(' ')) {
            if (i == s.size() - 1)
                break;
            // A run of separators shrinks to one space.
            if (separator(s[i + 1])) {
                s.remove(i, 1);
                continue;
            }
        }
        ++i;
    }
    return s;
}
