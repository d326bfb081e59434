#include <gtest/gtest.h>

#include "network/parser_simple.h"

namespace {

TEST(ParserSimple, KeysMatchWithAtMostOneBlankBesideTheEqualsSign)
{
    struct Row
    {
        char const* text;
        QString value;
    };
    Row const rows[] = {
        {"k=v", "v"},           {"k =v", "v"},          {"k= v", "v"},
        {"k = v", "v"},         {"k  = v", "none"},     {"k =  v", "v"},
        {"a = 1\r\nk = v\r\n", "v"}, {"k = \"abc'", "abc"}, {"k = \" abc \"", " abc "},
        {"k = ''", "none"},     {"", "none"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(ParserSimple(row.text).GetString("k", "none"), row.value) << row.text;
}

TEST(ParserSimple, AKeyIsFoundOnlyAtALineStartAndNeverReadAsAPattern)
{
    // Unanchored, "version" would take the data version's 3.
    ParserSimple const reply("data_version = 3\nversion = 5\n");
    EXPECT_EQ(reply.GetInt("version", 0), 5);
    EXPECT_EQ(reply.GetInt("data_version", 0), 3);
    // A key inside another line's value is not the key.
    EXPECT_EQ(ParserSimple("html = x url = file:///a\nurl = https://h/p").GetString("url", ""), "https://h/p");
    // Pattern characters in a key stand for themselves.
    EXPECT_EQ(ParserSimple("aXb = 1\na.b = 2").GetInt("a.b", 0), 2);
    EXPECT_EQ(ParserSimple("ab = 1").GetInt("a?b", 0), 0);
    EXPECT_EQ(ParserSimple("x+ = 4").GetInt("x+", 0), 4);
}

TEST(ParserSimple, NumbersAndSwitchesTakeOnlyTheirForms)
{
    struct Row
    {
        char const* value;
        int asInt;
        float asFloat;
        int asBool; // -1: the default
    };
    Row const rows[] = {
        {"+7", 7, -9.0f, -1},       {"2.9", 2, 2.9f, -1},  {"-1.5", -1, -9.0f, -1}, {"TRUE", -9, -9.0f, 1},
        {"t", -9, -9.0f, 1},        {"0", 0, 0.0f, 0},     {"False", -9, -9.0f, 0},  {"yes", -9, -9.0f, -1},
        {"99999999999999", -9, 99999999999999.0f, -1},     {"1", 1, 1.0f, 1},
    };
    for (Row const& row : rows) {
        ParserSimple const reply(QString("k = ") + row.value);
        EXPECT_EQ(reply.GetInt("k", -9), row.asInt) << row.value;
        EXPECT_FLOAT_EQ(reply.GetFloat("k", -9.0f), row.asFloat) << row.value;
        if (row.asBool < 0) {
            EXPECT_TRUE(reply.GetBool("k", true)) << row.value;
            EXPECT_FALSE(reply.GetBool("k", false)) << row.value;
        } else {
            EXPECT_EQ(reply.GetBool("k", row.asBool == 0), row.asBool == 1) << row.value;
        }
    }
}

TEST(ParserSimple, ListsKeepTheirOrderAndQuotes)
{
    ParserSimple reply("item[] = a\nother[] = x\nitem[]=b\nitem[] = 'c'\n xitem[] = no\n");
    EXPECT_EQ(reply.GetStringList("item"), (QStringList{"a", "b", "'c'"}));
    EXPECT_TRUE(reply.GetStringList("missing").isEmpty());
    reply.SetText("item[] = d");
    EXPECT_EQ(reply.GetStringList("item"), QStringList{"d"});
}

} // namespace
