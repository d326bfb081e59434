#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include "input/json_token_scanner.h"

// The LALR(1) automaton of the JSON grammar, run with explicit stacks: no
// recursion while parsing. Objects and arrays nest at most kMaxDepth deep:
// a value nested deeper would take the stack with it when it is destroyed
// or written, both of which recurse.
class JsonTableParser
{
public:
    static constexpr int kMaxDepth = 512;

    // True when the scanner's whole text is one JSON value; the result,
    // or the error message, line and position, are then set.
    bool Run(JsonTokenScanner& scanner);

    QVariant result;
    QString errorMessage;
    int errorLine = 0;
    int errorPosition = 0;

private:
    void Grow();
    void Reduce(int production);
    void Fail(int state, JsonToken lookahead, JsonTokenScanner const& scanner);

    int top = 0;
    int depth = 0;
    QVector<int> states;
    QVector<QVariant> values;
    QVector<QVariantMap> objects;
    QVector<QVariantList> arrays;
};
