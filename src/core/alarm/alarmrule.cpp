// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmrule.h"

#include "decimalnumber.h"

#include <cmath>

namespace {

// The longest duration, as for --duration and --every: a leap year.
constexpr double kMostMs = 366.0 * 24 * 3600 * 1000;
// Up to 15 significant digits a number is exactly a double (10^15 < 2^53).
constexpr int kMostDigits = 15;

// Where a text starts, counted from 1 as the user counts.
QString place(qsizetype index)
{
    return QString::number(index + 1);
}

// Only ASCII digits count, because number() turns a digit into its value as c - '0', which is
// right for nothing else; a digit from another script ends the number instead.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

struct KindWord {
    const char16_t *word;
    ConditionKind kind;
};
// The one table of condition words: parse() looks a word up here, and kindWord() maps a kind back
// to its word for error messages.
constexpr KindWord kKinds[] = {{u"above", ConditionKind::Above}, {u"below", ConditionKind::Below},
    {u"outside", ConditionKind::Outside}, {u"inside", ConditionKind::Inside},
    {u"overload", ConditionKind::Overload}, {u"silent", ConditionKind::Silent}};

// Gives an empty string for a kind that has no row in kKinds.
QString kindWord(ConditionKind kind)
{
    for (const KindWord &k : kKinds)
        if (k.kind == kind)
            return QString::fromUtf16(k.word);
    return {};
}

// unitAfterNumber() checks these so that in "above 5 for 2s" the word "for" starts a clause and is
// not taken as the unit of 5.
bool isClauseKeyword(QStringView word)
{
    return word == u"for" || word == u"hysteresis" || word == u"on";
}

// Takes more spellings (us, µs, ns) than duration() accepts; amount() uses it only to say that a
// value such as "2s" is a duration, not a reading.
bool isTimeUnit(QStringView unit)
{
    for (const char16_t *time : {u"s", u"ms", u"us", u"µs", u"ns", u"min", u"h"})
        if (unit == QStringView(time))
            return true;
    return false;
}

// Units of quantities the meter has no function for, with or without a prefix: these get a
// sentence of their own rather than "unknown".
bool isOtherQuantity(QStringView unit)
{
    for (const char16_t *other :
        {u"W", u"Wh", u"VA", u"J", u"K", u"°C", u"°F", u"H", u"T", u"Pa", u"bar", u"g"}) {
        const QStringView symbol(other);
        if (unit == symbol)
            return true;
        // A prefixed symbol is exactly one character longer and starts with one of the listed
        // prefixes, both the micro sign and the Greek mu among them: "kW" and "mbar" match, "kkW"
        // does not.
        if (unit.size() == symbol.size() + 1 && unit.endsWith(symbol)
            && QStringView(u"numkMµμ").contains(unit.front()))
            return true;
    }
    return false;
}

// A number with its unit as written, the number in the unit's base unit.
struct Amount {
    // Index of the number's first character, after any blanks, so messages can point at it.
    qsizetype at = 0;
    QString text; // number and unit, without a blank between them
    DecimalNumber number;
    std::optional<BaseUnit> unit; // none: a plain number
};

// Walks m_text forward from m_pos, each step consuming what it reads. A failing step stores its
// message through fail() and returns false, and every caller passes that straight up; error() is
// only meaningful after parse() has returned nothing. m_text is a view, so the text must outlive
// the parser.
class ConditionParser {
public:
    ConditionParser(QStringView text, qsizetype from) : m_text(text), m_pos(from) { }

    std::optional<AlarmCondition> parse();
    // Without the leading label and the full stop.
    const QString &error() const { return m_error; }

private:
    enum class Scan { Found, None, Failed };

    // Returns false so that a step can end with "return fail(...)".
    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }
    // Also skips blanks, so steps call it just to reach the next word even when they ignore the
    // result.
    bool atEnd()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        return m_pos >= m_text.size();
    }
    // The text from `at` up to the next blank.
    QStringView wordAt(qsizetype at) const
    {
        qsizetype end = at;
        while (end < m_text.size() && !m_text[end].isSpace())
            ++end;
        return m_text.sliced(at, end - at);
    }
    // One leading sign or dot, then a digit; used only to tell a following number from a unit
    // written after a blank.
    bool startsNumber(qsizetype at) const
    {
        if (at < m_text.size() && (m_text[at] == u'+' || m_text[at] == u'-' || m_text[at] == u'.'))
            ++at;
        return at < m_text.size() && isAsciiDigit(m_text[at]);
    }
    // What was expected and is missing: at the end, or where another word stands.
    bool missing(const QString &what, const QString &notWhat)
    {
        if (atEnd())
            return fail(QStringLiteral("an Stelle %1 fehlt %2").arg(place(m_pos), what));
        return fail(QStringLiteral("„%1“ an Stelle %2 ist %3")
                        .arg(wordAt(m_pos).toString(), place(m_pos), notWhat));
    }

    Scan number(DecimalNumber *number);
    QStringView unitAfterNumber(qsizetype *at);
    bool amount(Amount *amount);
    bool withUnit(const Amount &amount);
    bool duration(qint64 *ms, QString *text);
    bool band(AlarmCondition *condition, DecimalNumber *low, DecimalNumber *high, QString *text);
    bool clearPoints(AlarmCondition *condition, DecimalNumber limit, DecimalNumber low,
        DecimalNumber high, const std::optional<Amount> &hysteresis);

    QStringView m_text;
    qsizetype m_pos;
    QString m_error;
};

// [+-]digits[.digits] or [+-].digits, at most 15 significant digits; "1..5" is 1 and a band.
ConditionParser::Scan ConditionParser::number(DecimalNumber *number)
{
    const qsizetype start = m_pos;
    qsizetype i = start;
    bool negative = false;
    if (i < m_text.size() && (m_text[i] == u'+' || m_text[i] == u'-'))
        negative = m_text[i++] == u'-';
    // Past 15 significant digits the loop still runs to the end of the number, so the message can
    // quote all of it.
    qint64 digits = 0;
    int exponent = 0;
    int significant = 0;
    bool any = false;
    bool fraction = false;
    for (; i < m_text.size(); ++i) {
        const QChar c = m_text[i];
        if (c == u'.' && !fraction && i + 1 < m_text.size() && isAsciiDigit(m_text[i + 1])) {
            fraction = true;
            continue;
        }
        if (!isAsciiDigit(c))
            break;
        any = true;
        if (digits > 0 || c != u'0')
            ++significant;
        if (significant > kMostDigits)
            continue;
        digits = digits * 10 + (c.unicode() - u'0');
        if (fraction)
            --exponent;
    }
    // Nothing is consumed here: m_pos stays at a lone sign, and missing() then quotes the word
    // that starts there.
    if (!any)
        return Scan::None;
    m_pos = i;
    if (significant > kMostDigits) {
        fail(QStringLiteral("die Zahl „%1“ an Stelle %2 hat mehr als 15 Ziffern")
                 .arg(m_text.sliced(start, i - start).toString(), place(start)));
        return Scan::Failed;
    }
    *number = {negative ? -digits : digits, exponent};
    return Scan::Found;
}

// The unit right after a number ("5V"), or after blanks when the next word is neither a
// clause's keyword nor a number ("5 V"); it ends at a blank or at the ".." of a band. Empty for
// a plain number.
QStringView ConditionParser::unitAfterNumber(qsizetype *at)
{
    qsizetype start = m_pos;
    if (start < m_text.size() && m_text[start].isSpace()) {
        while (start < m_text.size() && m_text[start].isSpace())
            ++start;
        if (start >= m_text.size() || isClauseKeyword(wordAt(start)) || startsNumber(start)
            || m_text.sliced(start).startsWith(u".."))
            return {};
    }
    qsizetype end = start;
    while (end < m_text.size() && !m_text[end].isSpace() && !m_text.sliced(end).startsWith(u".."))
        ++end;
    *at = start;
    m_pos = end;
    return m_text.sliced(start, end - start);
}

// On success *amount holds the number in the unit's base unit, or unscaled when no unit follows.
bool ConditionParser::amount(Amount *amount)
{
    atEnd();
    amount->at = m_pos;
    DecimalNumber number;
    switch (this->number(&number)) {
    case Scan::Failed:
        return false;
    case Scan::None:
        return missing(QStringLiteral("ein Wert"), QStringLiteral("kein Wert"));
    case Scan::Found:
        break;
    }
    const QStringView numberText = m_text.sliced(amount->at, m_pos - amount->at);
    qsizetype unitAt = m_pos;
    const QStringView unit = unitAfterNumber(&unitAt);
    // The stored text drops the blank, so "5 V" is shown back as "5V".
    amount->text = numberText.toString() + unit.toString();
    if (unit.isEmpty()) {
        amount->number = number;
        amount->unit.reset();
        return true;
    }
    // The scale's exponent is added to the number's own: a scale exponent of 3 turns digits 2,
    // exponent 0 into 2×10^3 in the base unit, with no rounding.
    const std::optional<UnitScale> scale = meterUnit(unit);
    if (scale) {
        amount->number = {number.digits, number.exponent + scale->exponent};
        amount->unit = scale->unit;
        return true;
    }
    // Meter units are tried first; the checks below only choose which error message is given.
    if (isTimeUnit(unit))
        return fail(QStringLiteral("„%1“ an Stelle %2 ist eine Dauer, kein Messwert")
                        .arg(amount->text, place(amount->at)));
    if (isOtherQuantity(unit))
        return fail(QStringLiteral("die Einheit „%1“ an Stelle %2 ist keine Größe des Messgeräts "
                                   "(V, A, Ohm, Hz, F, dBm, %)")
                        .arg(unit.toString(), place(unitAt)));
    return fail(
        QStringLiteral("unbekannte Einheit „%1“ an Stelle %2").arg(unit.toString(), place(unitAt)));
}

// A threshold says which quantity it is by its unit.
bool ConditionParser::withUnit(const Amount &amount)
{
    // Thresholds and band ends must carry a unit, since it decides which quantity the condition
    // watches. A hysteresis may be a plain number and does not pass through here.
    if (amount.unit)
        return true;
    return fail(QStringLiteral("dem Wert „%1“ an Stelle %2 fehlt die Einheit "
                               "(V, A, Ohm, Hz, F, dBm, %)")
                    .arg(amount.text, place(amount.at)));
}

// Example: "1.5min" is digits 15, exponent -1, so 1.5 × 60000 = 90000 ms. Only ms, s, min and h
// are taken; "us" or "ns" give the unknown-unit message.
bool ConditionParser::duration(qint64 *ms, QString *text)
{
    atEnd();
    const qsizetype at = m_pos;
    DecimalNumber number;
    switch (this->number(&number)) {
    case Scan::Failed:
        return false;
    case Scan::None:
        return missing(QStringLiteral("eine Dauer"), QStringLiteral("keine Dauer"));
    case Scan::Found:
        break;
    }
    const QStringView numberText = m_text.sliced(at, m_pos - at);
    qsizetype unitAt = m_pos;
    const QStringView unit = unitAfterNumber(&unitAt);
    *text = numberText.toString() + unit.toString();
    // A sign alone does not fail: "-0s" has digits 0 and passes as zero.
    if (number.digits < 0)
        return fail(QStringLiteral("negative Dauer „%1“ an Stelle %2").arg(*text, place(at)));
    if (unit.isEmpty())
        return fail(QStringLiteral("der Dauer „%1“ an Stelle %2 fehlt die Einheit (ms, s, min, h)")
                        .arg(*text, place(at)));
    double unitMs = 0;
    if (unit == u"ms")
        unitMs = 1;
    else if (unit == u"s")
        unitMs = 1000;
    else if (unit == u"min")
        unitMs = 60 * 1000;
    else if (unit == u"h")
        unitMs = 3600 * 1000;
    else
        return fail(QStringLiteral("unbekannte Zeiteinheit „%1“ an Stelle %2 (ms, s, min, h)")
                        .arg(unit.toString(), place(unitAt)));
    const double value = toDouble(number) * unitMs;
    // The limit is compared before rounding. 366 days are 8784 h, so "8784h" passes and "8785h"
    // fails.
    if (value > kMostMs)
        return fail(QStringLiteral("die Dauer „%1“ an Stelle %2 ist länger als 366 Tage")
                        .arg(*text, place(at)));
    *ms = std::llround(value);
    return true;
}

// Blanks are allowed on both sides of "..", because the atEnd() calls here and in amount() skip
// them. Both ends must share one base unit, and equal ends pass.
bool ConditionParser::band(
    AlarmCondition *condition, DecimalNumber *low, DecimalNumber *high, QString *text)
{
    Amount from;
    Amount to;
    if (!amount(&from) || !withUnit(from))
        return false;
    if (atEnd())
        return fail(
            QStringLiteral("an Stelle %1 fehlt „..“ und das Ende des Bands").arg(place(m_pos)));
    if (!m_text.sliced(m_pos).startsWith(u".."))
        return fail(QStringLiteral("an Stelle %1 steht „%2“, wo „..“ hingehört")
                        .arg(place(m_pos), wordAt(m_pos).toString()));
    m_pos += 2;
    if (!amount(&to) || !withUnit(to))
        return false;
    *text = from.text + QStringLiteral("..") + to.text;
    if (*from.unit != *to.unit)
        return fail(QStringLiteral("das Band „%1“ an Stelle %2 verbindet zwei verschiedene Größen")
                        .arg(*text, place(from.at)));
    condition->unit = *from.unit;
    // The order check runs on the base-unit doubles, so "1V..500mV" is 1 against 0.5 and fails as
    // reversed. The exact decimals go on to clearPoints().
    condition->low = toDouble(from.number);
    condition->high = toDouble(to.number);
    if (condition->low > condition->high)
        return fail(QStringLiteral("das Band „%1“ an Stelle %2 ist verkehrt herum: "
                                   "der kleinere Wert kommt zuerst")
                        .arg(*text, place(from.at)));
    *low = from.number;
    *high = to.number;
    return true;
}

// The points where an alarm ends lie the hysteresis back inside the alarm's limits, computed in
// decimal so that above 5V with hysteresis 0.1V clears at exactly 4.9V.
bool ConditionParser::clearPoints(AlarmCondition *c, DecimalNumber limit, DecimalNumber low,
    DecimalNumber high, const std::optional<Amount> &hysteresis)
{
    const DecimalNumber plus = hysteresis ? hysteresis->number : DecimalNumber{};
    const DecimalNumber minus{-plus.digits, plus.exponent};
    c->hysteresis = toDouble(plus);
    switch (c->kind) {
    case ConditionKind::Above:
        c->clearLimit = decimalSum(limit, minus);
        break;
    case ConditionKind::Below:
        c->clearLimit = decimalSum(limit, plus);
        break;
    // Example: outside 1V..2V with hysteresis 0.6V clears between 1.6V and 1.4V, an empty range,
    // so it fails; 0.5V gives 1.5V to 1.5V and is allowed.
    case ConditionKind::Outside:
        c->clearLow = decimalSum(low, plus);
        c->clearHigh = decimalSum(high, minus);
        // Past the band's middle no value could ever clear the alarm.
        if (c->clearLow > c->clearHigh)
            return fail(QStringLiteral("die Hysterese „%1“ an Stelle %2 ist größer als das halbe "
                                       "Band, der Alarm ginge nie zurück")
                            .arg(hysteresis->text, place(hysteresis->at)));
        break;
    case ConditionKind::Inside:
        c->clearLow = decimalSum(low, minus);
        c->clearHigh = decimalSum(high, plus);
        break;
    case ConditionKind::Overload:
    case ConditionKind::Silent:
        break;
    }
    return true;
}

// The kind word must stand alone, so "above5V" is an unknown word. The rule's text is rebuilt in a
// fixed form: parts joined by single blanks, units without a blank, and the clauses in the order
// for, hysteresis, on, however they were given. "above 5 V on m1 for 2s" becomes "above 5V for 2s
// on m1".
std::optional<AlarmCondition> ConditionParser::parse()
{
    AlarmCondition c;
    if (atEnd()) {
        fail(QStringLiteral("an Stelle %1 fehlt die Bedingung").arg(place(m_pos)));
        return std::nullopt;
    }
    const QStringView word = wordAt(m_pos);
    const KindWord *kind = nullptr;
    // Each word occurs only once in kKinds, so running on after a match still finds only that one
    // row.
    for (const KindWord &k : kKinds)
        if (word == QStringView(k.word))
            kind = &k;
    if (!kind) {
        fail(QStringLiteral("unbekannte Bedingung „%1“ an Stelle %2 "
                            "(above, below, outside, inside, overload, silent)")
                 .arg(word.toString(), place(m_pos)));
        return std::nullopt;
    }
    m_pos += word.size();
    c.kind = kind->kind;
    QString text = word.toString();

    DecimalNumber limit;
    DecimalNumber low;
    DecimalNumber high;
    switch (c.kind) {
    case ConditionKind::Above:
    case ConditionKind::Below: {
        Amount value;
        if (!amount(&value) || !withUnit(value))
            return std::nullopt;
        c.unit = *value.unit;
        c.limit = toDouble(value.number);
        limit = value.number;
        text += u' ';
        text += value.text;
        break;
    }
    case ConditionKind::Outside:
    case ConditionKind::Inside: {
        QString bandText;
        if (!band(&c, &low, &high, &bandText))
            return std::nullopt;
        text += u' ';
        text += bandText;
        break;
    }
    case ConditionKind::Overload:
        break;
    // A positive result is checked after rounding, so "0.4ms", which rounds to 0, is refused as
    // well.
    case ConditionKind::Silent: {
        atEnd();
        const qsizetype at = m_pos;
        QString durationText;
        if (!duration(&c.silenceMs, &durationText))
            return std::nullopt;
        if (c.silenceMs <= 0) {
            fail(QStringLiteral("silent braucht eine Dauer über 0, nicht „%1“ an Stelle %2")
                     .arg(durationText, place(at)));
            return std::nullopt;
        }
        text += u' ';
        text += durationText;
        break;
    }
    }

    std::optional<QString> forText;
    std::optional<Amount> hysteresis;
    std::optional<QString> meter;
    // Each clause may come once, in any order; the text runs until only blanks remain.
    while (!atEnd()) {
        const qsizetype at = m_pos;
        const QStringView keyword = wordAt(at);
        // The repeat is caught before its keyword is consumed, so the message points at the second
        // occurrence.
        const bool twice = (keyword == u"for" && forText)
            || (keyword == u"hysteresis" && hysteresis) || (keyword == u"on" && meter);
        if (twice) {
            fail(QStringLiteral("„%1“ an Stelle %2 steht doppelt")
                     .arg(keyword.toString(), place(at)));
            return std::nullopt;
        }
        if (keyword == u"for") {
            m_pos += keyword.size();
            if (c.kind == ConditionKind::Silent) {
                fail(QStringLiteral("„for“ an Stelle %1 passt nicht zu „silent“").arg(place(at)));
                return std::nullopt;
            }
            QString durationText;
            if (!duration(&c.forMs, &durationText))
                return std::nullopt;
            forText = durationText;
        } else if (keyword == u"hysteresis") {
            m_pos += keyword.size();
            if (c.kind == ConditionKind::Overload || c.kind == ConditionKind::Silent) {
                fail(QStringLiteral("„hysteresis“ an Stelle %1 passt nicht zu „%2“")
                         .arg(place(at), kindWord(c.kind)));
                return std::nullopt;
            }
            Amount amount;
            if (!this->amount(&amount))
                return std::nullopt;
            if (amount.number.digits < 0) {
                fail(QStringLiteral("negative Hysterese „%1“ an Stelle %2")
                         .arg(amount.text, place(amount.at)));
                return std::nullopt;
            }
            // A hysteresis without a unit is taken in the condition's own base unit; one with a
            // unit must match it.
            if (amount.unit && *amount.unit != c.unit) {
                fail(QStringLiteral("die Hysterese „%1“ an Stelle %2 ist keine Größe in %3 "
                                    "wie die Bedingung")
                         .arg(amount.text, place(amount.at), baseUnitSymbol(c.unit)));
                return std::nullopt;
            }
            hysteresis = amount;
        } else if (keyword == u"on") {
            m_pos += keyword.size();
            if (atEnd()) {
                fail(
                    QStringLiteral("an Stelle %1 fehlt der Name des Messgeräts").arg(place(m_pos)));
                return std::nullopt;
            }
            const QStringView name = wordAt(m_pos);
            if (!isPlainName(name)) {
                fail(QStringLiteral("ungültiger Messgerätename „%1“ an Stelle %2 "
                                    "(Buchstaben, Ziffern, - und _)")
                         .arg(name.toString(), place(m_pos)));
                return std::nullopt;
            }
            m_pos += name.size();
            meter = name.toString();
        } else {
            // Quotes the whole rest of the text, not just the next word.
            fail(QStringLiteral("unerwarteter Text „%1“ an Stelle %2")
                     .arg(m_text.sliced(at).trimmed().toString(), place(at)));
            return std::nullopt;
        }
    }

    // Runs after all clauses, as the hysteresis may come after any of them.
    if (!clearPoints(&c, limit, low, high, hysteresis))
        return std::nullopt;
    if (forText)
        text += QStringLiteral(" for ") + *forText;
    if (hysteresis)
        text += QStringLiteral(" hysteresis ") + hysteresis->text;
    if (meter) {
        c.meter = *meter;
        text += QStringLiteral(" on ") + *meter;
    }
    c.text = text;
    return c;
}

} // namespace

// The name runs from the first non-blank character to the first colon, blanks trimmed; the
// condition is everything after that colon. Positions in messages count from the start of the
// whole text.
std::optional<AlarmRule> parseAlarmRule(const QString &text, QString *error)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    const qsizetype colon = text.indexOf(u':');
    // Without a colon, the message points just past the first word, where the colon was expected.
    if (colon < 0) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        *error = QStringLiteral("--alarm: an Stelle %1 fehlt der Doppelpunkt nach dem Namen "
                                "(NAME: BEDINGUNG).")
                     .arg(place(end));
        return std::nullopt;
    }
    const QStringView name = QStringView(text).sliced(start, colon - start).trimmed();
    if (name.isEmpty()) {
        *error = QStringLiteral("--alarm: an Stelle %1 fehlt der Name vor dem Doppelpunkt.")
                     .arg(place(start));
        return std::nullopt;
    }
    if (!isPlainName(name)) {
        *error = QStringLiteral("--alarm: ungültiger Name „%1“ an Stelle %2 "
                                "(Buchstaben, Ziffern, - und _).")
                     .arg(name.toString(), place(start));
        return std::nullopt;
    }
    // The parser starts after the colon but sees the whole text, so its positions also count from
    // the start of the option's value.
    ConditionParser parser(text, colon + 1);
    std::optional<AlarmCondition> condition = parser.parse();
    if (!condition) {
        *error = QStringLiteral("Alarm „%1“: %2.").arg(name.toString(), parser.error());
        return std::nullopt;
    }
    return AlarmRule{name.toString(), *condition};
}

// For options that take a condition without a name; option labels the message.
std::optional<AlarmCondition> parseCondition(
    const QString &option, const QString &text, QString *error)
{
    ConditionParser parser(text, 0);
    std::optional<AlarmCondition> condition = parser.parse();
    if (!condition)
        *error = QStringLiteral("%1: %2.").arg(option, parser.error());
    return condition;
}

// Compares every pair, case-sensitively, and reports the first name repeated, at its second use;
// an empty string means all names differ.
QString duplicateAlarmName(const QList<AlarmRule> &rules)
{
    for (qsizetype i = 0; i < rules.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (rules[i].name == rules[j].name)
                return QStringLiteral("Der Alarm „%1“ ist zweimal angegeben.").arg(rules[i].name);
    return {};
}

bool isPlainName(QStringView name)
{
    if (name.isEmpty())
        return false;
    // The < 128 test keeps only ASCII letters and digits, so a name such as "Spannung_ü" is
    // refused.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            return false;
    return true;
}
