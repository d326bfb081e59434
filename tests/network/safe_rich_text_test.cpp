#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include "network/safe_rich_text.h"

namespace {

TEST(SafeRichText, KeepsTextFormattingAndDropsWhatCouldLoadOrNestWithoutEnd)
{
    struct Row
    {
        char const* html;
        char const* filtered;
    };
    Row const rows[] = {
        {"<b>Vellora 9.9.9</b> is here.", "<b>Vellora 9.9.9</b> is here."},
        {"<P ALIGN=center>Hi<BR/>there</P>", "<p align=\"center\">Hi<br>there</p>"},
        {"<a href='https://example.org/get?a=1&amp;b=2'>get</a>",
         "<a href=\"https://example.org/get?a=1&amp;amp;b=2\">get</a>"},
        // Links only to the web; the text stays.
        {"<a href='file:///etc/passwd'>x</a>", "<a>x</a>"},
        {"<a href=\"javascript:alert(1)\" onclick=\"x\">y</a>", "<a>y</a>"},
        // Pictures, tables, styles and their resources: gone, text kept.
        {"<img src='/home/painter/big.png'>", ""},
        {"<table background='/x.png'><tr><td>cell</td></tr></table>", "cell"},
        {"<p style=\"background-image: url(/x.png)\">t</p>", "<p>t</p>"},
        {"<link rel=stylesheet href='/x.css'><body background='/y.png'>b</body>", "b"},
        {"<font color=\"#ff0000\" face=\"x\">red</font>", "<font color=\"#ff0000\">red</font>"},
        {"<font color=\"url(/x)\">c</font>", "<font>c</font>"},
        // Content that is no text for the reader.
        {"a<script>document.write('<img src=/x>')</script>b", "ab"},
        {"<style>p { background: url(/x.png) }</style>s", "s"},
        {"a<!-- <img src=/x> -->b<!DOCTYPE html><?xml x?>c", "abc"},
        // Unclosed elements are closed, stray closings dropped, order mended.
        {"<b><i>bi</b> after</i>", "<b><i>bi</i></b> after"},
        {"</p>x<ul><li>one", "x<ul><li>one</li></ul>"},
        // Text that only looks like markup stays text.
        {"1 < 2 && 3 > 2", "1 &lt; 2 &amp;&amp; 3 &gt; 2"},
        {"&copy; &#169; &#xA9; &bogus", "&copy; &#169; &#xA9; &amp;bogus"},
        {"<3 love", "&lt;3 love"},
        {"tail <b title=\"unclosed", "tail &lt;b title=\"unclosed"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(SafeRichText::Filter(QString::fromUtf8(row.html)), QString::fromUtf8(row.filtered)) << row.html;
}

// Counts the deepest nesting of the filter's output, which is well formed.
int depth_of(QString const& html)
{
    int depth = 0;
    int deepest = 0;
    QRegularExpressionMatchIterator it = QRegularExpression("<(/?)([a-z0-9]+)[^>]*>").globalMatch(html);
    while (it.hasNext()) {
        QRegularExpressionMatch const tag = it.next();
        if (tag.captured(2) == "br" || tag.captured(2) == "hr")
            continue;
        depth += tag.captured(1).isEmpty() ? 1 : -1;
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(depth, 0);
    return deepest;
}

TEST(SafeRichText, NestingAndLengthAreCappedInTimeLinearInTheInput)
{
    QString deepLists;
    for (int i = 0; i < 5000; ++i)
        deepLists += "<ul><li><b>";
    QString const filtered = SafeRichText::Filter(deepLists + "deep");
    EXPECT_EQ(depth_of(filtered), SafeRichText::kMaxDepth);
    EXPECT_TRUE(filtered.contains("deep"));

    // Past the length read, nothing of the input is kept.
    QString const longText = QString(SafeRichText::kMaxLength, 'a') + "<b>late</b>";
    EXPECT_FALSE(SafeRichText::Filter(longText).contains("late"));

    // Inputs that would make a naive reader go back over the rest again and
    // again: every '<' an unterminated tag, every '&' a near entity.
    QElapsedTimer timer;
    timer.start();
    for (QString const unit : {"<a ", "<b title='x ", "&#12345678", "<script>"})
        SafeRichText::Filter(unit.repeated(SafeRichText::kMaxLength / unit.size()));
    EXPECT_LT(timer.elapsed(), 3000);
}

} // namespace
