#include "input/json_table_parser.h"

#include <QStringList>

// The grammar, its productions numbered as the tables use them:
//   1 Root: Value
//   2 Object: '{' Members '}'
//   3 Members: String ':' Value
//   4 Members: Members ',' String ':' Value
//   5 Members: (empty)
//   6 Value: False    7 Value: True    8 Value: Null
//   9 Value: Object  10 Value: Array  11 Value: Number  12 Value: String
//  13 Array: '[' Elements ']'
//  14 Elements: Value
//  15 Elements: Elements ',' Value
//  16 Elements: (empty)

namespace {

enum Symbol
{
    Root = 0,
    Object,
    Members,
    Value,
    Array,
    Elements,
    kSymbols
};

struct Production
{
    Symbol left;
    int length;
};

constexpr Production kProductions[] = {
    {Root, 0},     {Root, 1},     {Object, 3},   {Members, 3},  {Members, 5}, {Members, 0},
    {Value, 1},    {Value, 1},    {Value, 1},    {Value, 1},    {Value, 1},   {Value, 1},
    {Value, 1},    {Array, 3},    {Elements, 1}, {Elements, 3}, {Elements, 0},
};

constexpr int kStates = 26;
constexpr int A = 1000; // accept
// Actions by state and token (EndOfFile, String, Number, '{', '}', '[', ']',
// ':', ',', False, True, Null, Error): a shift to the state, A to accept, 0
// for none.
constexpr short kShift[kStates][kJsonTokenCount] = {
    /*  0 */ {0, 9, 8, 10, 0, 11, 0, 0, 0, 3, 4, 5, 0},
    /*  1 */ {A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /*  2 */ {},
    /*  3 */ {},
    /*  4 */ {},
    /*  5 */ {},
    /*  6 */ {},
    /*  7 */ {},
    /*  8 */ {},
    /*  9 */ {},
    /* 10 */ {0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 11 */ {0, 9, 8, 10, 0, 11, 0, 0, 0, 3, 4, 5, 0},
    /* 12 */ {0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0},
    /* 13 */ {0, 0, 0, 0, 17, 0, 0, 0, 18, 0, 0, 0, 0},
    /* 14 */ {},
    /* 15 */ {0, 0, 0, 0, 0, 0, 19, 0, 20, 0, 0, 0, 0},
    /* 16 */ {0, 9, 8, 10, 0, 11, 0, 0, 0, 3, 4, 5, 0},
    /* 17 */ {},
    /* 18 */ {0, 22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* 19 */ {},
    /* 20 */ {0, 9, 8, 10, 0, 11, 0, 0, 0, 3, 4, 5, 0},
    /* 21 */ {},
    /* 22 */ {0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0},
    /* 23 */ {},
    /* 24 */ {0, 9, 8, 10, 0, 11, 0, 0, 0, 3, 4, 5, 0},
    /* 25 */ {},
};
// The production a state reduces by whatever token follows, once nothing can
// be shifted (0 for none). States with no shift reduce without reading a
// token; the states after '{' and '[' reduce the empty list on anything they
// cannot shift.
constexpr signed char kDefaultReduction[kStates] = {
    0, 0, 1, 6, 7, 8, 9, 10, 11, 12, 5, 16, 0, 0, 14, 0, 0, 2, 0, 13, 0, 3, 0, 15, 0, 4,
};
// The state after a reduction, by the state below the reduced symbols and
// the production's left side (Root, Object, Members, Value, Array, Elements).
constexpr signed char kGoto[kStates][kSymbols] = {
    /*  0 */ {1, 6, 0, 2, 7, 0},
    /*  1 */ {},
    /*  2 */ {},
    /*  3 */ {},
    /*  4 */ {},
    /*  5 */ {},
    /*  6 */ {},
    /*  7 */ {},
    /*  8 */ {},
    /*  9 */ {},
    /* 10 */ {0, 0, 13, 0, 0, 0},
    /* 11 */ {0, 6, 0, 14, 7, 15},
    /* 12 */ {},
    /* 13 */ {},
    /* 14 */ {},
    /* 15 */ {},
    /* 16 */ {0, 6, 0, 21, 7, 0},
    /* 17 */ {},
    /* 18 */ {},
    /* 19 */ {},
    /* 20 */ {0, 6, 0, 23, 7, 0},
    /* 21 */ {},
    /* 22 */ {},
    /* 23 */ {},
    /* 24 */ {0, 6, 0, 25, 7, 0},
    /* 25 */ {},
};

bool shifts_anything(int state)
{
    for (short action : kShift[state])
        if (action != 0)
            return true;
    return false;
}

} // namespace

void JsonTableParser::Grow()
{
    int const size = states.isEmpty() ? 128 : states.size() * 2;
    states.resize(size);
    values.resize(size);
    objects.resize(size);
    arrays.resize(size);
}

void JsonTableParser::Reduce(int production)
{
    Production const& p = kProductions[production];
    int const below = states[top - p.length];
    top = top - p.length + 1;
    if (top >= states.size())
        Grow();
    int const t = top;
    switch (production) {
    case 1: result = values[t]; break;
    case 2: values[t] = objects[t + 1]; objects[t + 1].clear(); --depth; break;
    case 3: objects[t] = QVariantMap{{values[t].toString(), values[t + 2]}}; break;
    case 4: objects[t].insert(values[t + 2].toString(), values[t + 4]); break;
    case 5: objects[t] = QVariantMap(); break;
    case 6: values[t] = false; break;
    case 7: values[t] = true; break;
    case 8: values[t] = QVariant(); break;
    case 13: values[t] = arrays[t + 1]; arrays[t + 1].clear(); --depth; break;
    case 14: arrays[t] = QVariantList{values[t]}; break;
    case 15: arrays[t].append(values[t + 2]); break;
    case 16: arrays[t] = QVariantList(); break;
    default: break; // the value the symbol already carries
    }
    states[t] = kGoto[below][p.left];
}

void JsonTableParser::Fail(int state, JsonToken lookahead, JsonTokenScanner const& scanner)
{
    QStringList expected;
    int count = 0;
    for (int token = 0; token < kJsonTokenCount; ++token) {
        if (kShift[state][token] == 0)
            continue;
        if (++count <= 3)
            expected << QString("'%1'").arg(QLatin1String(json_token_name(JsonToken(token))));
    }
    errorLine = scanner.line;
    errorPosition = scanner.position;
    // A list of what would fit reads well when short; else the reason is
    // what came instead.
    if (count == 1 || count == 2)
        errorMessage = "Expected " + expected.join(", ");
    else if (lookahead == JsonToken::Error)
        errorMessage = scanner.error;
    else
        errorMessage = QString("Unexpected '%1'").arg(QLatin1String(json_token_name(lookahead)));
}

bool JsonTableParser::Run(JsonTokenScanner& scanner)
{
    result = QVariant();
    errorMessage.clear();
    errorLine = errorPosition = 0;
    states.clear();
    values.clear();
    objects.clear();
    arrays.clear();
    Grow();
    depth = 0;
    top = 1;
    states[top] = 0;
    bool held = false;
    JsonToken lookahead = JsonToken::EndOfFile;
    for (;;) {
        int const state = states[top];
        int const fallback = kDefaultReduction[state];
        if (fallback != 0 && !shifts_anything(state)) {
            Reduce(fallback);
            continue;
        }
        if (!held) {
            lookahead = scanner.NextToken();
            held = true;
        }
        int const action = kShift[state][int(lookahead)];
        if (action == A)
            return true;
        if (action != 0) {
            bool const opens = lookahead == JsonToken::LeftBrace || lookahead == JsonToken::LeftBracket;
            if (opens && ++depth > kMaxDepth) {
                errorMessage = QString("Nested deeper than %1 levels").arg(kMaxDepth);
                errorLine = scanner.line;
                errorPosition = scanner.position;
                result = QVariant();
                return false;
            }
            if (++top >= states.size())
                Grow();
            states[top] = action;
            values[top] = scanner.value;
            held = false;
            continue;
        }
        if (fallback != 0) {
            Reduce(fallback);
            continue;
        }
        Fail(state, lookahead, scanner);
        result = QVariant();
        return false;
    }
}
