#include <gtest/gtest.h>

#include <QDomDocument>
#include <QRegularExpression>

#include <set>
#include <sstream>
#include <stdexcept>

#include "corona_file_support.h"
#include "fileformats/palette_element.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"

namespace {

using CFid = CoronaFieldsParameterIds::Enum;
using CBid = CoronaBrushParameterIds::Enum;

struct FieldsFixture
{
    FieldsFixture() { reset_animation(); }
    ~FieldsFixture() { reset_animation(); }

    ArtworkFolder folder;
    CoronaPainter painter;
    CoronaFields fields;

    // Applies a Corona layer element given as text.
    void Apply(QString const& layer)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(layer)) << layer.toStdString();
        FileFormatCorona(&painter).SetupCoronaLayer(&fields, document.documentElement());
    }

    Parameter* Field(int slot, CFid id) const { return fields.mpFields[slot].mpParameters->GetParameter(id); }
};

QString const kGradient = "<palette type='gradient'><gradient/></palette>";

QString gradient_of(QStringList const& stops)
{
    return "<palette type='gradient' target_color='NONE'><gradient>" + stops.join("") + "</gradient></palette>";
}

// A Corona artwork of one layer whose fields and palette are set by hand.
struct SavedLayer
{
    SavedLayer() { reset_animation(); }
    ~SavedLayer() { reset_animation(); }

    ArtworkFolder folder;
    CoronaPainter painter;
    LayerCorona* layer = as_corona(painter.Manager().AddNewLayerCorona());

    QString Save(QString const& name)
    {
        QString const path = folder.Path(name);
        QImage work(16, 12, QImage::Format_ARGB32);
        FileFormatCorona(&painter).Save(path, &work);
        return path;
    }
};

} // namespace

TEST(CoronaFieldsElement, SetValuesAreClampedAndConvertedAsTheirTypes)
{
    FieldsFixture f;
    f.fields.mpParameters->GetBool(CFid::TARGET_ITERATIONS_OVERRIDE)->mValue = true;
    f.Apply(corona_layer("tiling='true'",
                         "<fields count='20' target_iterations='0' variations_scale='100' do_tint='true' do_glow='2'"
                         " tint_direction='up' wave_type='square' variations_type='UNIFORM' seed='-42'"
                         " tint_color='nonsense' opacity='0.3'/>",
                         kGradient));
    CoronaFields::SetParameters& set = *f.fields.mpParameters;
    CoronaFields::BrushParameters& brush = *f.fields.mpBrushParameters;
    EXPECT_EQ(set.GetInt(CFid::COUNT)->mValue, 12);
    EXPECT_EQ(set.GetInt(CFid::TARGET_ITERATIONS)->mValue, 1);
    EXPECT_FLOAT_EQ(brush.GetFloat(CBid::VARIATIONS_SCALE)->mValue, 10.0f);
    EXPECT_FALSE(set.GetBool(CFid::DO_TINT)->mValue);
    EXPECT_TRUE(set.GetBool(CFid::DO_GLOW)->mValue);
    EXPECT_FALSE(set.GetBool(CFid::TARGET_ITERATIONS_OVERRIDE)->mValue);
    EXPECT_TRUE(f.painter.GetImageOneFrame()->mTiling);
    // Words are exact: lower-case "up" is UP only because UP is 0.
    EXPECT_EQ(set.GetEnum(CFid::TINT_DIRECTION)->mValue, int(ImageEffectsTintDirection::UP));
    EXPECT_EQ(brush.GetEnum(CBid::WAVE_TYPE)->mValue, int(CoronaBrushWaveType::NONE));
    EXPECT_EQ(brush.GetEnum(CBid::VARIATIONS_TYPE)->mValue, int(CoronaBrushVariationsType::UNIFORM));
    EXPECT_EQ(f.fields.mSeed, -42);
    EXPECT_EQ(set.GetColor(CFid::TINT_COLOR)->mValue, ColorA8(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(set.GetFloat(CFid::OPACITY)->mValue, 0.3f);
    // Defaults of what is missing.
    EXPECT_FLOAT_EQ(set.GetFloat(CFid::GLOW_RADIUS)->mValue, 1.0f);
    EXPECT_FLOAT_EQ(brush.GetFloat(CBid::WAVE_LENGTH)->mValue, 0.05f);
    EXPECT_FLOAT_EQ(brush.GetFloat(CBid::WAVE_AMPLITUDE)->mValue, 0.2f);
    EXPECT_EQ(brush.GetInt(CBid::VARIATIONS_NUMBER)->mValue, 50);
}

TEST(CoronaFieldsElement, TwelveFieldsAreReadInSlotOrderAndAThirteenthIgnored)
{
    FieldsFixture f;
    // Slots in reverse order: the first child goes to slot 11.
    for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i)
        f.fields.mpFieldOrder[i] = CoronaFields::FIELD_COUNT - 1 - i;
    QString children;
    for (int i = 0; i < 13; ++i)
        children += QString("<field x='%1' y='%2' mass='%3' dist_z='-4' dist_leng='-1'/>").arg(i).arg(i * 10).arg(i + 100);
    f.Apply(corona_layer("", "<fields>" + children + "</fields>", kGradient));
    for (int i = 0; i < CoronaFields::FIELD_COUNT; ++i) {
        CoronaField const& field = f.fields.mpFields[CoronaFields::FIELD_COUNT - 1 - i];
        EXPECT_EQ(field.mpParameters->GetCoord2f(CFid::FIELD_POS)->mValue, Coord2d<float>(float(i), float(i * 10))) << i;
        EXPECT_FLOAT_EQ(field.mpParameters->GetFloat(CFid::FIELD_MASS)->mValue, float(i + 100)) << i;
        // Clamped to the distance's range.
        EXPECT_FLOAT_EQ(field.mpParameters->GetFloat(CFid::FIELD_DIST_LENGTH)->mValue, 0.0f) << i;
    }
    // The order stays a permutation of the slots.
    std::set<int> const slotSet(f.fields.mpFieldOrder.get(), f.fields.mpFieldOrder.get() + CoronaFields::FIELD_COUNT);
    EXPECT_EQ(slotSet.size(), std::size_t(CoronaFields::FIELD_COUNT));
    EXPECT_EQ(*slotSet.begin(), 0);
    EXPECT_EQ(*slotSet.rbegin(), CoronaFields::FIELD_COUNT - 1);

    // Fewer children leave the other slots as they were.
    FieldsFixture g;
    Coord2d<float> const kept = g.fields.mpFields[3].mpParameters->GetCoord2f(CFid::FIELD_POS)->mValue;
    g.Apply(corona_layer("", "<fields><field x='5' y='6'/></fields>", kGradient));
    EXPECT_EQ(g.fields.mpFields[0].mpParameters->GetCoord2f(CFid::FIELD_POS)->mValue, Coord2d<float>(5, 6));
    EXPECT_EQ(g.fields.mpFields[3].mpParameters->GetCoord2f(CFid::FIELD_POS)->mValue, kept);
}

TEST(CoronaFieldsElement, KeyframesWithTheWrongValueCountAreSkipped)
{
    FieldsFixture f;
    auto const key = [](int frame, QStringList const& values) {
        QString text = QString("<keyframe id='%1'><values>").arg(frame);
        for (QString const& v : values)
            text += "<val>" + v + "</val>";
        return text + "</values></keyframe>";
    };
    QString const keyframes = "<keyframes><param id='POS'>" + key(1, {"1"}) + key(2, {"3", "4"}) + key(3, {"5", "6", "7"})
                              + "<keyframe id='4'/></param><param id='MASS'>" + key(5, {"8"}) + key(6, {"8", "9"})
                              + "</param><param id='SOMETHING'>" + key(7, {"10", "11"}) + "</param></keyframes>";
    f.Apply(corona_layer("", "<fields><field>" + keyframes + "</field></fields>", kGradient));
    AnimationManager* const animation = AnimationManager::GetInstance();
    AnimationManager::KeyframeMap const pos = animation->CopyKeyframes(f.Field(0, CFid::FIELD_POS));
    EXPECT_EQ(pos.keys(), (QList<int>{2, 7}));
    ASSERT_TRUE(pos.value(2));
    EXPECT_EQ(pos.value(2)->mValues, (std::vector<float>{3, 4}));
    AnimationManager::KeyframeMap const mass = animation->CopyKeyframes(f.Field(0, CFid::FIELD_MASS));
    EXPECT_EQ(mass.keys(), (QList<int>{5}));
}

TEST(CoronaFieldsElement, MassKeyframesAreWrittenWithoutPositionKeyframes)
{
    SavedLayer s;
    CoronaFields& fields = *s.layer->mpCoronaFields;
    int const slot = fields.mpFieldOrder[0];
    Parameter* const mass = fields.mpFields[slot].mpParameters->GetParameter(CFid::FIELD_MASS);
    AnimationManager::GetInstance()->SetKeyframe(mass, Keyframe(9, {123.0f}), true);
    QString const path = s.Save("mass.lum");
    QString const text = corona_document_text(path);
    EXPECT_TRUE(text.contains("<param id='MASS'>\n\t\t\t\t\t\t\t<keyframe id='9'>\n\t\t\t\t\t\t\t\t<values>\n"
                              "\t\t\t\t\t\t\t\t\t<val>123</val>\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<param id='POS'>\n\t\t\t\t\t\t</param>")) << text.toStdString();

    AnimationManager::GetInstance()->RemoveKeyframes(mass);
    CoronaPainter target;
    ASSERT_TRUE(FileFormatCorona(&target).Load(path));
    LayerCorona* const loaded = as_corona(target.Manager().GetLayerAt(0));
    ASSERT_NE(loaded, nullptr);
    Parameter* const back = loaded->mpCoronaFields->mpFields[loaded->mpCoronaFields->mpFieldOrder[0]]
                                .mpParameters->GetParameter(CFid::FIELD_MASS);
    EXPECT_EQ(AnimationManager::GetInstance()->CopyKeyframes(back).keys(), (QList<int>{9}));
}

TEST(CoronaPaletteElement, TheTypeAndStopsAreReadWithTheirFallbacks)
{
    struct Row
    {
        char const* what;
        QString palette;
        bool gradient;
        int target;
    };
    Row const rows[] = {
        {"mixed case", "<palette type='GrAdIeNt' target_color='WHITE'><gradient/></palette>", true, 2},
        {"lower-case target", "<palette type='gradient' target_color='black'><gradient/></palette>", true, 0},
        {"colour", "<palette type='color' target_color='BLACK'><color val='#336699'/></palette>", false, 1},
        {"no type", "<palette><color val='#336699'/></palette>", false, 0},
    };
    for (Row const& row : rows) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent("<paint_params>" + row.palette + "</paint_params>"));
        PaletteElement const e = PaletteElement::Read(document.documentElement(), PaletteElement::Form::CORONA);
        EXPECT_EQ(e.mUseGradient, row.gradient) << row.what;
        EXPECT_EQ(e.mTargetColor, row.target) << row.what;
        if (!row.gradient)
            EXPECT_EQ(e.mBasicColor, QColor(0x33, 0x66, 0x99)) << row.what;
    }

    // Five stops: the rest keep the rainbow and stay on; a stop without val
    // is white, without active off; stops past the ninth are ignored.
    Gradient const rainbow(QColor(0, 0, 0, 0));
    QStringList stops = {"<color active='1' val='#010203'/>", "<color active='1'/>", "<color val='#040506'/>",
                         "<color active='0' val='nonsense'/>", "<color active='1' val='#070809'/>"};
    QDomDocument five;
    ASSERT_TRUE(five.setContent("<paint_params>" + gradient_of(stops) + "</paint_params>"));
    PaletteElement const e = PaletteElement::Read(five.documentElement(), PaletteElement::Form::CORONA);
    EXPECT_EQ(e.mGradient.mColors[0], QColor(1, 2, 3));
    EXPECT_EQ(e.mGradient.mColors[1], QColor(Qt::white));
    EXPECT_FALSE(e.mGradient.mColorsActive[2]);
    EXPECT_EQ(e.mGradient.mColors[3], QColor(Qt::white));
    for (int i = 5; i < Gradient::STOP_COUNT; ++i) {
        EXPECT_EQ(e.mGradient.mColors[i], rainbow.mColors[i]) << i;
        EXPECT_TRUE(e.mGradient.mColorsActive[i]) << i;
    }
    // The Corona document has no timing: off and 0.
    EXPECT_FALSE(e.mGradient.mUseTime);
    EXPECT_EQ(e.mGradient.mTimeValue, 0.0f);
}

TEST(CoronaPaletteElement, GradientStopsPastTheNinthAreIgnored)
{
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QString("<color active='1' val='#0000%1'/>").arg(i + 16, 2, 16);
    QDomDocument many;
    ASSERT_TRUE(many.setContent("<paint_params>" + gradient_of(twelve) + "</paint_params>"));
    PaletteElement const m = PaletteElement::Read(many.documentElement(), PaletteElement::Form::CORONA);
    EXPECT_EQ(int(m.mGradient.mColors.size()), Gradient::STOP_COUNT);
    EXPECT_EQ(m.mGradient.mColors[8], QColor(0, 0, 8 + 16));
}

TEST(CoronaPaletteElement, MissingRequiredElementsStopTheLayerWithTheirTag)
{
    struct Row
    {
        QString paintParams;
        char const* message;
    };
    Row const rows[] = {
        {"", "error: missing <paint_params> tag"},
        {"<paint_params/>", "error: missing <palette> tag"},
        {"<paint_params><palette type='gradient'/></paint_params>", "error: missing <gradient> tag"},
        {"<paint_params><palette type='color'><gradient/></palette></paint_params>", "error: missing <color> tag"},
    };
    for (Row const& row : rows) {
        FieldsFixture f;
        f.fields.mPaletteSettings.mTargetColor = 2;
        QDomDocument document;
        ASSERT_TRUE(document.setContent("<layer type='CORONA'><fields count='7'/>" + row.paintParams + "</layer>"));
        try {
            FileFormatCorona(&f.painter).SetupCoronaLayer(&f.fields, document.documentElement());
            ADD_FAILURE() << row.message << ": no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
        // The fields were applied, the palette was not.
        EXPECT_EQ(f.fields.mpParameters->GetInt(CFid::COUNT)->mValue, 7);
        EXPECT_FALSE(f.fields.mPaletteSettings.mIsSet);
        EXPECT_EQ(f.fields.mPaletteSettings.mTargetColor, 2);
    }
}

TEST(CoronaPaletteElement, ALoadedPaletteReachesTheLayerAndThePainter)
{
    FieldsFixture f;
    f.Apply(corona_layer("", "<fields/>",
                         "<palette type='gradient' target_color='WHITE'><gradient><color active='1' val='#102030'/>"
                         "</gradient></palette>"));
    EXPECT_TRUE(f.fields.mPaletteSettings.mIsSet);
    EXPECT_TRUE(f.fields.mPaletteSettings.mUseGradient);
    EXPECT_EQ(f.fields.mPaletteSettings.mGradient.mColors[0], QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(f.painter.mGradientsSet, 1);
    EXPECT_EQ(f.painter.mPanelGradient.mColors[0], QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(f.painter.mPalette.mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mValue, 2);
}

TEST(CoronaPaletteElement, ALayerWithoutGradientIsSavedSoThatItLoadsAgain)
{
    SavedLayer s;
    s.layer->mpCoronaFields->mPaletteSettings.Set(Gradient(), QColor(200, 40, 40), false, 0);
    QString const path = s.Save("colour.lum");
    QString const text = corona_document_text(path);
    EXPECT_TRUE(text.contains("\t\t\t\t<palette type='color' target_color='NONE'>\n\t\t\t\t\t<gradient>\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\t\t\t\t\t</gradient>\n\t\t\t\t\t<color val='#")) << text.toStdString();

    CoronaPainter target;
    ASSERT_TRUE(FileFormatCorona(&target).Load(path));
    LayerCorona* const loaded = as_corona(target.Manager().GetLayerAt(0));
    ASSERT_NE(loaded, nullptr);
    PaletteSettings const& back = loaded->mpCoronaFields->mPaletteSettings;
    EXPECT_FALSE(back.mUseGradient);
    // Shades of the same colour: hue kept, stops 0, 4 and 8 on.
    EXPECT_NEAR(back.mGradient.mColors[4].hslHue(), QColor(200, 40, 40).hslHue(), 2);
    EXPECT_TRUE(back.mGradient.mColorsActive[4]);
    EXPECT_FALSE(back.mGradient.mColorsActive[5]);
}

TEST(CoronaDocument, SaveLoadSaveGivesTheSameDocument)
{
    for (bool useGradient : {true, false}) {
        SavedLayer s;
        s.painter.Manager().AddNewLayerBitmap(ColorA8(0, 0, 0, 0))->SetName("under & over");
        CoronaFields& fields = *s.layer->mpCoronaFields;
        fields.mpParameters->GetBool(CFid::DO_TINT)->mValue = true;
        fields.mpParameters->GetFloat(CFid::GLOW_RADIUS)->SetOutputValue(12.5f);
        fields.mpBrushParameters->GetEnum(CBid::WAVE_TYPE)->mValue = CoronaBrushWaveType::VERTICAL;
        fields.UpdateTargetVars();
        Gradient gradient(QColor(0, 0, 0, 0));
        gradient.SetColor(2, QColor(1, 2, 3));
        gradient.SetColorActive(3, false);
        fields.mPaletteSettings.Set(gradient, QColor(20, 120, 220), useGradient, 0);
        s.painter.mPalette.mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mValue = 1;
        s.painter.mPalette.mParameters.GetFloat(PaletteParameterIds::GRADIENT_EXP_COEFF1)->SetOutputValue(0.5f);
        AnimationManager* const animation = AnimationManager::GetInstance();
        CoronaField& field = fields.FieldAt(1);
        animation->SetKeyframe(field.mpParameters->GetParameter(CFid::FIELD_POS), Keyframe(3, {1.5f, 2.5f}), true);
        animation->SetKeyframe(field.mpParameters->GetParameter(CFid::FIELD_DIST_Z), Keyframe(8, {0.25f}), true);
        animation->mMaxFrame = 80;
        animation->mCurrentFrame = 5;
        QString const first = s.Save("first.lum");
        QString const firstText = corona_document_text(first);

        reset_animation();
        CoronaPainter target;
        ASSERT_TRUE(FileFormatCorona(&target).Load(first));
        QString const second = s.folder.Path("second.lum");
        QImage work(16, 12, QImage::Format_ARGB32);
        FileFormatCorona(&target).Save(second, &work);
        QString const secondText = corona_document_text(second);
        if (useGradient) {
            EXPECT_EQ(secondText.toStdString(), firstText.toStdString());
        } else {
            // The stops are the shades of the stored colour: the first load
            // derives them from the middle shade, and from then on they stay.
            QStringList const a = firstText.split('\n'), b = secondText.split('\n');
            ASSERT_EQ(a.size(), b.size());
            for (int i = 0; i < a.size(); ++i)
                if (!a[i].startsWith("\t\t\t\t\t\t<color active="))
                    EXPECT_EQ(b[i].toStdString(), a[i].toStdString()) << i;
            reset_animation();
            CoronaPainter third;
            ASSERT_TRUE(FileFormatCorona(&third).Load(second));
            QString const thirdPath = s.folder.Path("third.lum");
            FileFormatCorona(&third).Save(thirdPath, &work);
            EXPECT_EQ(corona_document_text(thirdPath).toStdString(), secondText.toStdString());
        }
        EXPECT_TRUE(firstText.contains(useGradient ? "type='gradient' target_color='BLACK'" : "type='color' target_color='BLACK'"))
            << firstText.toStdString();
    }
}
