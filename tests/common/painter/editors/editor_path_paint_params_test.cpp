#include <gtest/gtest.h>

#include <sstream>

#include "common/painter/editors/editor_path_paint_params.h"
#include "parameters/parameter_id_name.h"

namespace {

using B = BrushTindraParameterIds::Enum;
using S = StringsParameterIds::Enum;

// A small stand-in for the brush's two sets: three brush parameters and two
// strings parameters over variables of its own.
struct Sets
{
    explicit Sets(float fade = 1.0f, float mass = 50.0f)
    {
        brush.AddParameter(B::DO_FILL, new ParameterBool(&doFill, B::DO_FILL, parameter_id_name(B::DO_FILL), true));
        brush.AddParameter(B::FADE, new ParameterFloat(&fadeVar, B::FADE, parameter_id_name(B::FADE), 0.0f, 10.0f, fade));
        brush.AddParameter(B::STEP, new ParameterInt(&step, B::STEP, parameter_id_name(B::STEP), 1, 20, 1));
        strings.AddParameter(S::MASS_1,
                             new ParameterFloat(&mass1, S::MASS_1, parameter_id_name(S::MASS_1), 0.0f, 250.0f, mass));
        strings.AddParameter(S::PART_NUM,
                             new ParameterInt(&partNum, S::PART_NUM, parameter_id_name(S::PART_NUM), 1, 300, 100));
    }

    bool doFill = true;
    float fadeVar = 1.0f;
    int step = 1;
    float mass1 = 50.0f;
    int partNum = 100;
    Parameters<B> brush;
    Parameters<S> strings;
};

struct Counted
{
    Counted() { params.AddOnChangeCallback(CALLBACKS_ANY_THREAD, [this] { ++calls; }, false); }
    EditorPathPaintParams params;
    int calls = 0;
};

} // namespace

TEST(EditorPathPaintParams, InitNotifiesOncePerParameterAndOnceMoreThenHearsChanges)
{
    Sets sets;
    Gradient const gradient(QColor(200, 10, 10));
    Counted c;
    c.params.Init(&sets.brush, &sets.strings, &gradient, QColor(1, 2, 3), true);
    EXPECT_EQ(c.calls, 5 + 1);
    EXPECT_TRUE(c.params.is_initialised);
    EXPECT_TRUE(c.params.use_gradient);
    EXPECT_TRUE(c.params.gradient == gradient);
    EXPECT_EQ(c.params.basic_color, QColor(1, 2, 3));
    // Clones: the source's parameters are not the ones held.
    EXPECT_NE(c.params.brush_params.GetParameter(B::FADE), sets.brush.GetParameter(B::FADE));

    // A change of a held value reaches the listeners; one of the source does not.
    c.calls = 0;
    c.params.brush_params.GetFloat(B::FADE)->SetOutputValue(4.0f);
    EXPECT_EQ(c.calls, 1);
    sets.strings.GetFloat(S::MASS_1)->SetOutputValue(10.0f);
    EXPECT_EQ(c.calls, 1);

    // A blocked parameter is not called at once on the next Init.
    c.calls = 0;
    c.params.strings_params.GetInt(S::PART_NUM)->BlockCallbacks(true);
    c.params.Init(&c.params.brush_params, &c.params.strings_params, &gradient, QColor(1, 2, 3), true);
    EXPECT_EQ(c.calls, 4 + 1);
}

TEST(EditorPathPaintParams, EqualityComparesIdsNotValues)
{
    Sets a(1.0f, 50.0f), b(7.0f, 200.0f);
    Gradient const gradient;
    EXPECT_TRUE(EditorPathPaintParams() == EditorPathPaintParams());

    auto make = [&](Sets& sets) {
        auto p = std::make_unique<EditorPathPaintParams>();
        p->Init(&sets.brush, &sets.strings, &gradient, QColor(9, 9, 9), false);
        return p;
    };
    auto const pa = make(a);
    auto const pb = make(b);
    EXPECT_TRUE(*pa == *pb);
    EXPECT_FALSE(*pa == EditorPathPaintParams());

    struct Case
    {
        char const* what;
        std::function<void(EditorPathPaintParams&)> change;
    } const cases[] = {
        {"a parameter missing", [](EditorPathPaintParams& p) { p.brush_params = Parameters<B>(); }},
        {"another name", [](EditorPathPaintParams& p) {
             static float v = 0;
             p.strings_params.AddParameter(S::MASS_1, new ParameterFloat(&v, S::MASS_1, "other", 0.0f, 1.0f, 0.0f));
         }},
        {"another type", [](EditorPathPaintParams& p) {
             static bool v = false;
             p.brush_params.AddParameter(B::FADE, new ParameterBool(&v, B::FADE, parameter_id_name(B::FADE), false));
         }},
        {"another gradient", [](EditorPathPaintParams& p) { p.gradient = Gradient(QColor(0, 90, 0)); }},
        {"another flag", [](EditorPathPaintParams& p) { p.use_gradient = true; }},
        {"another colour, even unused", [](EditorPathPaintParams& p) { p.basic_color = QColor(9, 9, 10); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EditorPathPaintParams changed(*pb);
        EXPECT_TRUE(changed == *pa);
        c.change(changed);
        EXPECT_FALSE(changed == *pa);
    }
}

TEST(EditorPathPaintParams, SetNotifiesOnlyWhenTheColourSourceInUseChanges)
{
    Gradient const g1(QColor(10, 10, 200)), g2(QColor(10, 200, 10));
    struct Case
    {
        char const* what;
        bool flagBefore;
        bool flag;
        Gradient const* gradient;
        QColor colour;
        int calls;
        QColor colourAfter;
    } const cases[] = {
        {"gradient on, same gradient, other colour", true, true, &g1, QColor(5, 5, 5), 0, QColor(1, 1, 1)},
        {"gradient on, other gradient", true, true, &g2, QColor(1, 1, 1), 1, QColor(1, 1, 1)},
        {"colour, same colour", false, false, &g2, QColor(1, 1, 1), 0, QColor(1, 1, 1)},
        {"colour, other colour", false, false, &g1, QColor(5, 5, 5), 1, QColor(5, 5, 5)},
        {"flag turned on", false, true, &g1, QColor(1, 1, 1), 1, QColor(1, 1, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Sets sets;
        Counted counted;
        counted.params.Init(&sets.brush, &sets.strings, &g1, QColor(1, 1, 1), c.flagBefore);
        counted.calls = 0;
        Sets same;
        counted.params.Set(&same.brush, &same.strings, c.gradient, c.colour, c.flag);
        EXPECT_EQ(counted.calls, c.calls);
        EXPECT_EQ(counted.params.basic_color, c.colourAfter);
        EXPECT_EQ(counted.params.use_gradient, c.flag);
    }

    // Values are taken over; a changed one tells its listener (and so ours).
    Sets sets;
    Counted counted;
    counted.params.Init(&sets.brush, &sets.strings, &g1, QColor(1, 1, 1), false);
    counted.calls = 0;
    Sets other(3.0f, 120.0f);
    counted.params.Set(&other.brush, &other.strings, &g1, QColor(1, 1, 1), false);
    EXPECT_EQ(counted.params.brush_params.GetFloat(B::FADE)->mValue, 3.0f);
    EXPECT_EQ(counted.params.strings_params.GetFloat(S::MASS_1)->mValue, 120.0f);
    EXPECT_EQ(counted.calls, 2);
}

TEST(EditorPathPaintParams, AssignmentCopiesValuesButNotTheListening)
{
    Sets sets(2.0f);
    Gradient const gradient(QColor(0, 0, 120));
    EditorPathPaintParams source;
    source.Init(&sets.brush, &sets.strings, &gradient, QColor(4, 5, 6), true);

    Counted target;
    target.params = source;
    EXPECT_EQ(target.calls, 1);
    EXPECT_TRUE(target.params == source);
    EXPECT_TRUE(target.params.is_initialised);
    EXPECT_EQ(target.params.brush_params.GetFloat(B::FADE)->mValue, 2.0f);
    EXPECT_NE(target.params.brush_params.GetParameter(B::FADE), source.brush_params.GetParameter(B::FADE));

    // The fresh clones have no listeners; the same values again tell nobody.
    target.params.brush_params.GetFloat(B::FADE)->SetOutputValue(6.0f);
    target.params = source;
    EXPECT_EQ(target.calls, 1);

    // A copy shares the listeners of its source.
    EditorPathPaintParams copy(target.params);
    copy.use_gradient = false;
    copy.Set(nullptr, nullptr, nullptr, QColor(7, 7, 7), false);
    EXPECT_EQ(target.calls, 2);
}

TEST(EditorPathPaintParams, PrintingADefault)
{
    std::ostringstream os;
    os << EditorPathPaintParams();
    std::string const text = os.str();
    std::string const head = "  brush tindra params:  strings params:  use gradient: 0\n  gradient: 0:";
    EXPECT_EQ(text.substr(0, head.size()), head);
    std::string const tail = "\n  basic color: #000000";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    for (int i = 0; i < 9; ++i)
        EXPECT_NE(text.find(" " + std::to_string(i) + ":O"), std::string::npos) << i;

    // A held parameter prints on a line of its own.
    Sets sets;
    EditorPathPaintParams params;
    params.Init(&sets.brush, &sets.strings, nullptr, QColor(255, 0, 16), false);
    std::ostringstream full;
    full << params;
    std::ostringstream fade;
    fade << *sets.brush.GetParameter(B::FADE);
    EXPECT_NE(full.str().find(fade.str() + "\n"), std::string::npos);
    EXPECT_NE(full.str().find("  basic color: #ff0010"), std::string::npos);
}
