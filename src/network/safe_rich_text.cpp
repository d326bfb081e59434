#include "network/safe_rich_text.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// Elements kept; the void ones have no content and no closing tag.
bool is_kept(QString const& name)
{
    static QStringList const kept = {"a",   "b",     "big",  "blockquote", "br",     "center", "code", "div",
                                     "em",  "font",  "h1",   "h2",         "h3",     "h4",     "h5",   "h6",
                                     "hr",  "i",     "li",   "ol",         "p",      "pre",    "s",    "small",
                                     "span", "strike", "strong", "sub",    "sup",    "tt",     "u",    "ul"};
    return kept.contains(name);
}

bool is_void(QString const& name)
{
    return name == "br" || name == "hr";
}

// Elements whose content is no text for the reader either.
bool drops_content(QString const& name)
{
    return name == "script" || name == "style" || name == "head" || name == "title" || name == "template";
}

QString escaped(QString const& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar const c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Text between tags: characters escaped, character references kept.
void append_text(QString& out, QStringRef const& text)
{
    static QRegularExpression const reference("^&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});");
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        if (c == '&') {
            QRegularExpressionMatch const match = reference.match(text.mid(i, 40).toString());
            if (match.hasMatch()) {
                out += match.captured(0);
                i += match.capturedLength(0) - 1;
                continue;
            }
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
}

bool is_space(QChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

struct Tag
{
    QString name;
    bool closing = false;
    std::vector<std::pair<QString, QString>> attributes;
    int end = -1; // index after '>'; -1 when the text ends first
};

// Reads the tag that starts with '<' at from.
Tag read_tag(QString const& html, int from)
{
    Tag tag;
    int const n = html.size();
    int i = from + 1;
    if (i < n && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    int const nameStart = i;
    if (i >= n || !html[i].isLetter())
        return tag;
    while (i < n && html[i].isLetterOrNumber())
        ++i;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    while (i < n) {
        while (i < n && (is_space(html[i]) || html[i] == '/'))
            ++i;
        if (i >= n)
            break;
        if (html[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        int const keyStart = i;
        while (i < n && !is_space(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/')
            ++i;
        QString const key = html.mid(keyStart, i - keyStart).toLower();
        while (i < n && is_space(html[i]))
            ++i;
        QString value;
        if (i < n && html[i] == '=') {
            ++i;
            while (i < n && is_space(html[i]))
                ++i;
            if (i < n && (html[i] == '"' || html[i] == '\'')) {
                QChar const quote = html[i];
                int const close = html.indexOf(quote, i + 1);
                if (close < 0)
                    return tag;
                value = html.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                int const valueStart = i;
                while (i < n && !is_space(html[i]) && html[i] != '>')
                    ++i;
                value = html.mid(valueStart, i - valueStart);
            }
        }
        if (!key.isEmpty())
            tag.attributes.emplace_back(key, value);
        else if (i < n && html[i] != '>')
            ++i; // a stray character where a name should stand
    }
    return tag;
}

// Only attributes that change how text looks and name nothing to fetch.
QString kept_attributes(Tag const& tag)
{
    static QRegularExpression const colour("^#?[0-9A-Za-z]{1,20}$");
    static QStringList const alignments = {"left", "right", "center", "justify"};
    QString out;
    for (auto const& [key, value] : tag.attributes) {
        QString const v = value.trimmed();
        bool keep = false;
        if (tag.name == "a" && key == "href") {
            QUrl const url(v, QUrl::StrictMode);
            QString const scheme = url.scheme().toLower();
            keep = url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
        } else if (tag.name == "font" && key == "color") {
            keep = colour.match(v).hasMatch();
        } else if (key == "align") {
            keep = alignments.contains(v.toLower());
        }
        if (keep)
            out += " " + key + "=\"" + escaped(v) + "\"";
    }
    return out;
}

} // namespace

QString SafeRichText::Filter(QString const& input)
{
    QString const html = input.left(kMaxLength);
    int const n = html.size();
    QString out;
    out.reserve(n);
    std::vector<QString> open;
    int i = 0;
    while (i < n) {
        int const lt = html.indexOf('<', i);
        if (lt < 0) {
            append_text(out, html.midRef(i));
            break;
        }
        append_text(out, html.midRef(i, lt - i));
        if (html.midRef(lt, 4) == QLatin1String("<!--")) {
            int const close = html.indexOf("-->", lt + 4);
            i = close < 0 ? n : close + 3;
            continue;
        }
        if (lt + 1 < n && (html[lt + 1] == '!' || html[lt + 1] == '?')) {
            int const close = html.indexOf('>', lt);
            i = close < 0 ? n : close + 1;
            continue;
        }
        Tag const tag = read_tag(html, lt);
        if (tag.name.isEmpty()) {
            // No tag after all: the '<' is text.
            out += "&lt;";
            i = lt + 1;
            continue;
        }
        if (tag.end < 0) {
            // A tag the text ends in; reading on from each later '<' would
            // take time in the square of the length.
            append_text(out, html.midRef(lt));
            break;
        }
        i = tag.end;
        if (!tag.closing && drops_content(tag.name)) {
            QRegularExpression const end("</" + tag.name + "\\b[^>]*>", QRegularExpression::CaseInsensitiveOption);
            QRegularExpressionMatch const match = end.match(html, i);
            i = match.hasMatch() ? match.capturedEnd(0) : n;
            continue;
        }
        if (!is_kept(tag.name))
            continue;
        if (tag.closing) {
            auto const at = std::find(open.rbegin(), open.rend(), tag.name);
            if (at == open.rend())
                continue;
            // Elements left open inside it end with it.
            std::size_t const keep = std::size_t(open.rend() - at) - 1;
            while (open.size() > keep) {
                out += "</" + open.back() + ">";
                open.pop_back();
            }
            continue;
        }
        if (is_void(tag.name)) {
            out += "<" + tag.name + kept_attributes(tag) + ">";
            continue;
        }
        if (int(open.size()) >= kMaxDepth)
            continue;
        out += "<" + tag.name + kept_attributes(tag) + ">";
        open.push_back(tag.name);
    }
    while (!open.empty()) {
        out += "</" + open.back() + ">";
        open.pop_back();
    }
    return out;
}
