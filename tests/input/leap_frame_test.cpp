#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <vector>

#include "input/leap_frame.h"

namespace {

QString fixture(QString const& name)
{
    QFile file(qEnvironmentVariable("VELLORA_SOURCE_DIR") + "/tests/data/leap/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A frame in the box centred at (0, 200, 0) of size 200, one pointable a
// stabilized tip z each.
QString frame_with_tips(std::vector<float> const& zs)
{
    QStringList pointables;
    for (float z : zs)
        pointables << QString(R"({"id": 1, "handId": -1, "stabilizedTipPosition": [0, 200, %1]})").arg(z);
    return QString(R"({"interactionBox": {"center": [0, 200, 0], "size": [200, 200, 200]}, "pointables": [%1]})")
        .arg(pointables.join(", "));
}

void expect_clear(Leap::Frame const& frame, std::string const& what)
{
    EXPECT_TRUE(frame.pointables.empty()) << what;
    EXPECT_TRUE(frame.hands.empty()) << what;
    EXPECT_EQ(frame.frontmostPointable, -1) << what;
    EXPECT_EQ(frame.twoPointables, 0) << what;
    EXPECT_EQ(frame.center.x, 0) << what;
    EXPECT_EQ(frame.size.x, 1) << what;
    EXPECT_EQ(frame.size.y, 1) << what;
    EXPECT_EQ(frame.size.z, 1) << what;
}

} // namespace

TEST(LeapFrame, RecordedFramesDecodeIntoHandsAndPointablesInMessageOrder)
{
    struct Row
    {
        char const* file;
        int pointables;
        int frontmost;
        int twoPointables;
        std::vector<int> pointableCounts; // per hand, in message order
    };
    Row const rows[] = {
        {"centre_tip.json", 1, 0, 0, {1}},
        // Tips at z -10, -30, -30: the first of the tie; the third is tied to no hand.
        {"three_fingers.json", 3, 1, 0, {2, 0}},
        {"two_fingers.json", 2, 0, 1, {2}},
        {"no_box.json", 2, 0, 1, {}},
    };
    for (Row const& row : rows) {
        Leap::Frame frame;
        ASSERT_TRUE(frame.Decode(fixture(row.file))) << row.file;
        EXPECT_EQ(int(frame.pointables.size()), row.pointables) << row.file;
        EXPECT_EQ(frame.frontmostPointable, row.frontmost) << row.file;
        EXPECT_EQ(frame.twoPointables, row.twoPointables) << row.file;
        ASSERT_EQ(frame.hands.size(), row.pointableCounts.size()) << row.file;
        for (size_t i = 0; i < frame.hands.size(); ++i)
            EXPECT_EQ(frame.hands[i].pointableCount, row.pointableCounts[i]) << row.file << " hand " << i;
    }

    Leap::Frame frame;
    ASSERT_TRUE(frame.Decode(fixture("three_fingers.json")));
    EXPECT_EQ(frame.center.y, 200);
    EXPECT_EQ(frame.size.z, 200);
    Leap::Pointable const& second = frame.pointables[1];
    EXPECT_EQ(second.id, 71);
    EXPECT_EQ(second.handId, 7);
    EXPECT_EQ(second.stabilizedTipPosition.x, -100);
    EXPECT_EQ(second.tipPosition.y, 301);
    EXPECT_EQ(second.direction.z, -1);
    EXPECT_EQ(second.length, 55);
    Leap::Hand const& hand = frame.hands[1];
    EXPECT_EQ(hand.id, 9);
    EXPECT_EQ(hand.palmPosition.x, 80);
    EXPECT_EQ(hand.sphereCenter.y, 205);
    EXPECT_EQ(hand.sphereRadius, 66);
    EXPECT_FLOAT_EQ(hand.direction.x, 0.1f);
}

TEST(LeapFrame, FrontmostIsTheSmallestStabilizedTipZAndTheEarlierOfATie)
{
    struct Row
    {
        std::vector<float> zs;
        int frontmost;
        int twoPointables;
    };
    Row const rows[] = {
        {{}, -1, 0},
        {{5}, 0, 0},
        {{-10, -30, -30}, 1, 0},
        {{-30, -30}, 0, 1},
        {{40, 20, -1, 0}, 2, 0},
    };
    for (Row const& row : rows) {
        Leap::Frame frame;
        ASSERT_TRUE(frame.Decode(frame_with_tips(row.zs)));
        EXPECT_EQ(frame.frontmostPointable, row.frontmost) << row.zs.size() << " tips";
        EXPECT_EQ(frame.twoPointables, row.twoPointables) << row.zs.size() << " tips";
    }
}

TEST(LeapFrame, PointablesCountTowardTheHandTheirIdNamesOnly)
{
    // Hand 2 twice: the later one takes the id over. Id -1 and the unknown
    // id 5 count toward no hand (hand 0 included).
    Leap::Frame frame;
    ASSERT_TRUE(frame.Decode(R"({"hands": [{"id": 0}, {"id": 2}, {"id": 2}],
        "pointables": [{"handId": 2}, {"handId": -1}, {"handId": 5}, {"handId": 0}, {"handId": 2}]})"));
    ASSERT_EQ(frame.hands.size(), 3u);
    EXPECT_EQ(frame.hands[0].pointableCount, 1);
    EXPECT_EQ(frame.hands[1].pointableCount, 0);
    EXPECT_EQ(frame.hands[2].pointableCount, 2);
}

TEST(LeapFrame, MissingKeysReadAsZeroAndIdsTruncateTowardZero)
{
    Leap::Frame frame;
    ASSERT_TRUE(frame.Decode(R"({"hands": [{"id": -7.9}], "pointables": [{"id": 7.9, "handId": null}]})"));
    EXPECT_EQ(frame.center.x, 0);
    EXPECT_EQ(frame.size.x, 0);
    EXPECT_EQ(frame.size.y, 0);
    EXPECT_EQ(frame.size.z, 0);
    ASSERT_EQ(frame.hands.size(), 1u);
    EXPECT_EQ(frame.hands[0].id, -7);
    EXPECT_EQ(frame.hands[0].sphereRadius, 0);
    ASSERT_EQ(frame.pointables.size(), 1u);
    EXPECT_EQ(frame.pointables[0].id, 7);
    EXPECT_EQ(frame.pointables[0].handId, 0);
    EXPECT_EQ(frame.pointables[0].tipVelocity.z, 0);
}

TEST(LeapFrame, AMessageThatIsNoObjectReadsAsAnEmptyFrameWithAZeroBox)
{
    for (char const* message : {"[1, 2]", "42", "\"text\"", "true"}) {
        Leap::Frame frame;
        frame.pointables.push_back({});
        ASSERT_TRUE(frame.Decode(message)) << message;
        EXPECT_TRUE(frame.pointables.empty()) << message;
        EXPECT_EQ(frame.frontmostPointable, -1) << message;
        EXPECT_EQ(frame.size.x, 0) << message;
        EXPECT_EQ(frame.size.y, 0) << message;
    }
    // Null and text that does not parse decode to nothing: the frame is clear.
    for (char const* message : {"null", "", "{\"pointables\": [", "{\"a\" 1}"}) {
        Leap::Frame frame;
        frame.pointables.push_back({});
        EXPECT_FALSE(frame.Decode(message)) << message;
        expect_clear(frame, message);
    }
}

TEST(LeapFrame, NormalizesAgainstTheInteractionBoxWithYFromTheTop)
{
    struct Row
    {
        Leap::Vector point;
        Leap::Vector expected;
    };
    Row const rows[] = {
        {{0, 200, 0}, {0.5f, 0.5f, 0.5f}},
        {{-100, 300, 0}, {0, 0, 0.5f}},
        {{100, 100, 100}, {1, 1, 1}},
        // Not clamped here: the cursor clamps.
        {{300, 0, -200}, {2, 1.5f, -0.5f}},
    };
    Leap::Frame frame;
    frame.center = {0, 200, 0};
    frame.size = {200, 200, 200};
    for (Row const& row : rows) {
        std::optional<Leap::Vector> const normal = frame.NormalizePoint(row.point);
        ASSERT_TRUE(normal) << row.point.x;
        EXPECT_FLOAT_EQ(normal->x, row.expected.x) << row.point.x;
        EXPECT_FLOAT_EQ(normal->y, row.expected.y) << row.point.x;
        EXPECT_FLOAT_EQ(normal->z, row.expected.z) << row.point.x;
    }
}

TEST(LeapFrame, ADegenerateInteractionBoxNormalizesNothing)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const huge = std::numeric_limits<float>::max();
    struct Row
    {
        Leap::Vector size;
        Leap::Vector point;
    };
    Row const rows[] = {
        {{0, 0, 0}, {0, 200, 0}},     // no "interactionBox" in the message
        {{200, 0, 200}, {0, 200, 0}}, // one side flat
        {{200, 200, -200}, {0, 200, 0}},
        {{nan, 200, 200}, {0, 200, 0}},
        {{200, 200, 200}, {huge, 200, 0}}, // the result overflows
    };
    for (Row const& row : rows) {
        Leap::Frame frame;
        frame.center = {row.point.x == huge ? -huge : 0, 200, 0};
        frame.size = row.size;
        EXPECT_FALSE(frame.NormalizePoint(row.point))
            << row.size.x << " " << row.size.y << " " << row.size.z << " at " << row.point.x;
    }
}

TEST(LeapFrame, MessagesOverTheCapAreDroppedUnread)
{
    QString const small = frame_with_tips({-10});
    int const cap = Leap::Frame::kMaxMessageBytes;
    // Blanks after the object: the message still parses at any length.
    QString const atCap = small + QString(cap - small.toUtf8().size(), ' ');
    QString const overCap = atCap + ' ';
    Leap::Frame frame;
    EXPECT_TRUE(frame.Decode(atCap));
    EXPECT_EQ(frame.pointables.size(), 1u);
    EXPECT_FALSE(frame.Decode(overCap));
    expect_clear(frame, "one byte over");
    // Counted in UTF-8 bytes, not characters: two bytes a character here.
    QString const wide = QString(R"({"note": "%1"})").arg(QString(cap / 2, QChar(0x00e9)));
    ASSERT_LT(wide.size(), cap);
    EXPECT_FALSE(frame.Decode(wide));
    QString const threeHundredKiB = small + QString(300 * 1024, ' ');
    EXPECT_FALSE(frame.Decode(threeHundredKiB));
    expect_clear(frame, "300 KiB");
}

TEST(LeapFrame, NonFiniteNumbersAndMalformedVectorsDropTheMessage)
{
    char const* const messages[] = {
        // Past the float range: infinite once stored.
        R"({"pointables": [{"stabilizedTipPosition": [1e300, 200, 0]}]})",
        R"({"interactionBox": {"center": [0, -1e39, 0], "size": [200, 200, 200]}})",
        R"({"hands": [{"sphereRadius": 1e300}]})",
        R"({"pointables": [{"stabilizedTipPosition": [NaN, 200, 0]}]})",
        R"({"pointables": [{"stabilizedTipPosition": [0, 200]}]})",
        R"({"pointables": [{"stabilizedTipPosition": ["0", "200", "0"]}]})",
        R"({"pointables": [{"stabilizedTipPosition": [0, null, 0]}]})",
        R"({"pointables": [{"tipVelocity": {"x": 1}}]})",
        R"({"pointables": [{"length": "long"}]})",
        R"({"pointables": [{"id": true}]})",
        // Ids past the int range.
        R"({"pointables": [{"id": 1e12}]})",
        R"({"hands": [{"id": -3000000000}]})",
        // A good pointable before a bad one: the message goes whole.
        R"({"pointables": [{"id": 1}, {"handId": 1e20}]})",
    };
    for (char const* message : messages) {
        Leap::Frame frame;
        EXPECT_FALSE(frame.Decode(message)) << message;
        expect_clear(frame, message);
    }

    // Values handed over as variants are checked the same way.
    QVariantMap pointable;
    pointable["stabilizedTipPosition"] = QVariantList{std::nan(""), 200.0, 0.0};
    QVariantMap message;
    message["pointables"] = QVariantList{pointable};
    Leap::Frame frame;
    EXPECT_FALSE(frame.Read(message));
    expect_clear(frame, "NaN variant");
    pointable["stabilizedTipPosition"] = QVariantList{0.0, std::numeric_limits<double>::infinity(), 0.0};
    message["pointables"] = QVariantList{pointable};
    EXPECT_FALSE(frame.Read(message));
}
