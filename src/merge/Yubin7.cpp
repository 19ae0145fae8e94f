#include "merge/Yubin7.h"

#include "foundation/TextUtils.h"

#include <algorithm>
#include <array>

namespace {

using TIndex = TYubinDictionary::TIndex;
using TRange = TYubinDictionary::TRange;

const QString kNotListed = QStringLiteral(u"以下に掲載がない場合");
constexpr QStringView kPrefEnds = u"都道府県";
constexpr QStringView kCityEnds = u"市区町村";

bool isDigitAny(QChar c) { return IsDigit(c) || (c.unicode() >= u'０' && c.unicode() <= u'９'); }
bool in(QStringView set, QChar c) { return set.contains(c); }

constexpr int kMaxNumber = 999999999;
constexpr int kMaxItems = 5;

// One address item: the text before its number, the number and the separator after it.
struct TItem {
    QString text;
    int number = 0;
    bool hasNumber = false;
    QString sep;
};
using TItems = std::vector<TItem>;  // TItemVal: at most five items

// Splits block numbers (after NumeralsToDigits) into items. ",", "~", "「" and "」" end them.
TItems parseItems(const QString& t) {
    TItems items;
    TItem cur;
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && int(items.size()) < kMaxItems) {
        const QChar ch = t.at(i);
        if (in(u",~「」", ch)) break;
        if (!IsDigit(ch)) {
            cur.text += ch;
            ++i;
            continue;
        }
        int number = 0;
        for (; i < n && IsDigit(t.at(i)); ++i) number = std::min(kMaxNumber, number * 10 + (t.at(i).unicode() - u'0'));
        cur.number = number;
        cur.hasNumber = true;
        const QStringView two = QStringView(t).mid(i, 2);
        if (two == u"丁目" || two == u"番地" || two == u"地割") {
            cur.sep = two.toString();
            i += 2;
        } else if (i < n && in(u"丁番号線のノ-ﾉ区", t.at(i))) {
            cur.sep = t.at(i);
            ++i;
        }
        items.push_back(std::move(cur));
        cur = TItem();
    }
    if (int(items.size()) < kMaxItems && !cur.text.isEmpty()) items.push_back(std::move(cur));
    return items;
}

// The parts of a condition list: split at "," outside 「」, empty parts left out.
QStringList splitParts(const QString& cond) {
    QStringList parts;
    QString cur;
    int depth = 0;
    for (QChar ch : cond) {
        if (ch == u'「') ++depth;
        if (ch == u'」' && depth > 0) --depth;
        if (ch == u',' && depth == 0) {
            if (!cur.isEmpty()) parts.append(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.isEmpty()) parts.append(cur);
    return parts;
}

bool matchList(const QString& cond, const TItems& address, int depth);

// A single pattern (3丁目) or a range (1~3丁目, 4丁目1~14番).
bool matchPattern(const QString& pattern, const TItems& address) {
    const qsizetype tilde = pattern.indexOf(u'~');
    if (tilde < 0) {
        const TItems p = parseItems(pattern);
        if (p.empty() || p.size() > address.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i].text != address[i].text) return false;
            if (p[i].hasNumber && (!address[i].hasNumber || p[i].number != address[i].number)) return false;
        }
        return true;
    }
    TItems from = parseItems(pattern.left(tilde));
    TItems to = parseItems(pattern.mid(tilde + 1));
    // "4丁目1~14番": the upper end shares the leading levels of the lower end.
    if (to.size() < from.size()) to.insert(to.begin(), from.begin(), from.begin() + qsizetype(from.size() - to.size()));
    const size_t levels = std::min(from.size(), to.size());
    if (levels == 0 || levels > address.size()) return false;
    for (size_t i = 0; i < levels; ++i) {
        const TItem& a = address[i];
        if (!from[i].text.isEmpty() && from[i].text != a.text) return false;
        if (!from[i].hasNumber || !to[i].hasNumber) continue;
        if (!a.hasNumber) return false;
        const int lo = std::min(from[i].number, to[i].number);
        const int hi = std::max(from[i].number, to[i].number);
        if (a.number < lo || a.number > hi) return false;
    }
    return true;
}

// Strips the exception words; true when the text was an exception.
bool stripException(QString& text) {
    for (QStringView w : {QStringView(u"を除く"), QStringView(u"以外")}) {
        if (text.endsWith(w)) {
            text.chop(w.size());
            return true;
        }
    }
    return false;
}

// One part of a condition: a pattern or range, followed by 「…」 groups; a group with を除く or
// 以外 is an exception that turns a match into a miss.
bool matchPart(const QString& part, const TItems& address, int depth) {
    QString main;
    QStringList groups;
    int level = 0;
    QString group;
    for (QChar ch : part) {
        if (ch == u'「') {
            if (level++ == 0) continue;
        } else if (ch == u'」' && level > 0) {
            if (--level == 0) {
                groups.append(group);
                group.clear();
                continue;
            }
        }
        (level > 0 ? group : main) += ch;
    }
    bool result;
    if (main.isEmpty() || main == u"その他") {
        result = true;
    } else if (stripException(main)) {
        // "次のビルを除く": everything but what it names.
        result = !matchList(main + u',', address, depth + 1);
    } else {
        result = matchPattern(main, address);
    }
    for (QString g : groups) {
        if (result && stripException(g) && matchList(g + u',', address, depth + 1)) result = false;
    }
    return result;
}

bool matchList(const QString& cond, const TItems& address, int depth) {
    if (depth > 8) return false;
    const QStringList parts = splitParts(cond);
    return std::any_of(parts.begin(), parts.end(), [&](const QString& p) { return matchPart(p, address, depth); });
}

QString replaceEach(const QString& text, QStringView from, QChar to) {
    QString out = text;
    for (QChar& ch : out)
        if (from.contains(ch)) ch = to;
    return out;
}

QString asciiDigitsToFull(const QString& text) {
    QString out = text;
    for (QChar& ch : out)
        if (IsDigit(ch)) ch = QChar(ch.unicode() - u'0' + u'０');
    return out;
}

QString digitsToKanji(const QString& text) {
    static constexpr char16_t kKanji[] = u"〇一二三四五六七八九";
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') ch = kKanji[c - u'0'];
        else if (c >= u'０' && c <= u'９') ch = kKanji[c - u'０'];
        else if (const qsizetype k = QStringView(u"壱弐参四伍").indexOf(ch); k >= 0) ch = kKanji[k + 1];
    }
    return out;
}

}  // namespace

namespace {

// The value of a kanji numeral ("三" 3, "十" 10, "二十三" 23, "百五" 105, "二〇五" 205); -1 when
// the text is none.
int KanjiNumeralValue(QStringView text) {
    static constexpr char16_t kDigits[] = u"〇一二三四五六七八九";
    auto digit = [](QChar c) {
        for (int d = 0; d < 10; ++d)
            if (c == QChar(kDigits[d])) return d;
        return -1;
    };
    if (text.isEmpty()) return -1;
    if (!text.contains(u'十') && !text.contains(u'百') && !text.contains(u'千')) {
        int value = 0;
        for (QChar c : text) {
            const int d = digit(c);
            if (d < 0 || value > 99999) return -1;
            value = value * 10 + d;
        }
        return value;
    }
    int value = 0, pending = -1;
    for (QChar c : text) {
        const int unit = c == u'十' ? 10 : c == u'百' ? 100 : c == u'千' ? 1000 : 0;
        if (unit == 0) {
            const int d = digit(c);
            if (d < 0 || pending >= 0) return -1;
            pending = d;
        } else {
            value += (pending < 0 ? 1 : pending) * unit;
            pending = -1;
        }
    }
    return value + (pending < 0 ? 0 : pending);
}

bool IsKanjiNumeral(QChar c) { return QStringView(u"〇一二三四五六七八九十百千").contains(c); }

}  // namespace

namespace yubin {

QString Trim(const QString& text) {
    qsizetype b = 0, e = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'　'; };
    while (b < e && blank(text.at(b))) ++b;
    while (e > b && blank(text.at(e - 1))) --e;
    return text.mid(b, e - b);
}

QString RemoveChars(const QString& text, QStringView chars) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text)
        if (!chars.contains(ch)) out += ch;
    return out;
}

QString NumeralsToDigits(const QString& text, bool appendComma) {
    static constexpr QStringView kFrom = u"一二三四五六七八九〇１２３４５６７８９０壱弐参四伍";
    static constexpr QStringView kTo = u"1234567890123456789012345";
    QString out;
    out.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A kanji number written with 十, 百 or 千 is its value ("十" 10, "二十三" 23).
        if (IsKanjiNumeral(ch)) {
            qsizetype j = i;
            while (j < text.size() && IsKanjiNumeral(text.at(j))) ++j;
            const QStringView run = QStringView(text).mid(i, j - i);
            const int value = KanjiNumeralValue(run);
            if (value >= 0 && (run.contains(u'十') || run.contains(u'百') || run.contains(u'千'))) {
                out += QString::number(value);
                i = j - 1;
                continue;
            }
        }
        if (const qsizetype k = kFrom.indexOf(ch); k >= 0) out += kTo.at(k);
        else if (ch == u'、' || ch == u'，') out += u',';
        else if (ch == u' ' || ch == u'　') continue;
        else out += ch;
    }
    out = ToHalfWidth(out);
    if (appendComma) out += u',';
    return out;
}

QString KeToKe(const QString& text) { return replaceEach(text, u"ｹヶがガ", u'ケ'); }
QString KeToGa(const QString& text) { return replaceEach(text, u"ケｹヶガ", u'が'); }
QString KeRemove(const QString& text) { return RemoveChars(text, u"ケｹヶガが"); }

QString DropPrefixes(const QString& text) {
    QString out = text;
    out.remove(QStringLiteral(u"大字"));
    out.remove(QStringLiteral(u"小字"));
    return RemoveChars(out, u"字町");
}

qsizetype FirstDigit(const QString& text) {
    for (qsizetype k = 0; k < text.size(); ++k)
        if (isDigitAny(text.at(k))) return k;
    return text.size();
}

bool MatchBanchi(const QString& banchi, const QString& addressRest) {
    QString inner = banchi;
    const qsizetype open = banchi.indexOf(u'（');
    const qsizetype close = banchi.lastIndexOf(u'）');
    if (open >= 0 && close > open) inner = banchi.mid(open + 1, close - open - 1);
    return matchList(NumeralsToDigits(inner, true), parseItems(NumeralsToDigits(addressRest, false)), 0);
}

}  // namespace yubin

// ---- TYubin7 ----

QString TYubin7::NormalizeCode(const QString& code) {
    QString c = yubin::RemoveChars(ToHalfWidth(code), u"- ");
    if (c.size() == 7 && !std::all_of(c.cbegin(), c.cend(), IsDigit)) return QString();
    return c;
}

QString TYubin7::findPrefecture(const QString& address, const QString& code) {
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (!in(kPrefEnds, address.at(i))) continue;
        const QString cand = address.left(i + 1);
        if (m_dict.Count(TIndex::iTodoufuken, {cand}, TRange::Exact, 1) > 0) return cand;
    }
    // The prefecture of the code's entries, when they all have the same one. Old codes that
    // the dictionary does not list are the leading digits of the 7-digit codes.
    auto onePref = [&](TIndex index, TRange range) {
        const QStringList prefs = m_dict.Distinct(index, {code}, range, "Todoufuken");
        return prefs.size() == 1 ? prefs.first() : QString();
    };
    if (code.size() >= 1 && code.size() <= 5) {
        if (m_dict.Count(TIndex::iZIP5, {code}, TRange::Exact, 1) > 0) {
            if (QString p = onePref(TIndex::iZIP5, TRange::Exact); !p.isEmpty()) return p;
        } else if (QString p = onePref(TIndex::iZIP7, TRange::Prefix); !p.isEmpty()) {
            return p;
        }
    } else if (code.size() == 7) {
        if (QString p = onePref(TIndex::iZIP7, TRange::Exact); !p.isEmpty()) return p;
    }
    if (QString p = prefectureOfCity(address); !p.isEmpty()) return p;
    // The prefecture written without its last character (東京, 大阪).
    for (qsizetype k = 1; k <= 4 && k <= address.size(); ++k)
        for (QChar end : kPrefEnds) {
            const QString cand = address.left(k) + end;
            if (m_dict.Count(TIndex::iTodoufuken, {cand}, TRange::Exact, 1) > 0) return cand;
        }
    return QString();
}

QString TYubin7::prefectureOfCity(const QString& address) {
    auto onePref = [&](TIndex index, const QStringList& key, TRange range) {
        const QStringList prefs = m_dict.Distinct(index, key, range, "Todoufuken");
        return prefs.size() == 1 ? prefs.first() : QString();
    };
    QStringList texts{address};
    const qsizetype county = address.indexOf(u'郡');
    if (county >= 0 && county < yubin::FirstDigit(address)) texts.append(address.mid(county + 1));
    for (const QString& t : std::as_const(texts)) {
        const qsizetype bs = yubin::FirstDigit(t);
        // A city name as written.
        for (qsizetype p = 0; p < bs; ++p)
            if (in(kCityEnds, t.at(p)))
                if (QString r = onePref(TIndex::iShikucyouson, {t.left(p + 1)}, TRange::Exact); !r.isEmpty()) return r;
        // A city name without its last character (四日市 for 四日市市); one character with 村
        // appended would already be a village somewhere (東 → 東村).
        for (qsizetype k = 2; k <= bs && k <= 10; ++k)
            for (QChar end : kCityEnds)
                if (QString r = onePref(TIndex::iShikucyouson, {t.left(k) + end}, TRange::Exact); !r.isEmpty()) return r;
        // A city name found in several prefectures: the town tells them apart.
        for (qsizetype p = 0; p < bs; ++p) {
            if (!in(kCityEnds, t.at(p))) continue;
            const QString city = t.left(p + 1);
            const QString rest = yubin::Trim(t.mid(p + 1, yubin::FirstDigit(t) - p - 1));
            for (const QString& town : {rest, yubin::DropPrefixes(rest)}) {
                for (qsizetype c = town.size(); c >= 2; --c)
                    if (QString r = onePref(TIndex::ixShikuCYou, {city, town.left(c)}, TRange::Prefix); !r.isEmpty()) return r;
            }
            if (QString r = onePref(TIndex::ixShikuCYou, {city, kNotListed}, TRange::Exact); !r.isEmpty()) return r;
        }
    }
    return QString();
}

bool TYubin7::cityFrom(const QString& address, qsizetype start, const QString& pref, TFound& found) {
    const qsizetype bs = yubin::FirstDigit(address);
    for (qsizetype p = start; p < bs; ++p) {
        if (!in(kCityEnds, address.at(p))) continue;
        const QString cand = address.mid(start, p - start + 1);
        const std::array<QString, 8> forms{cand,
                                           yubin::DropPrefixes(cand),
                                           yubin::KeToKe(cand),
                                           yubin::KeToGa(cand),
                                           cand + u'市',
                                           cand + u'区',
                                           cand + u'町',
                                           cand + u'村'};
        for (size_t f = 0; f < forms.size(); ++f) {
            if (forms[f].isEmpty() || (f > 0 && forms[f] == forms[f - 1])) continue;
            if (m_dict.Count(TIndex::iTodoShiku, {pref, forms[f]}, TRange::Exact, 1) == 0) continue;
            found.Shikucyouson = forms[f];
            qsizetype restAt = p + 1;
            // 四日市 + 市: the appended character may be the next one of the address.
            if (f >= 4 && restAt < address.size() && address.at(restAt) == forms[f].back()) ++restAt;
            found.Rest = address.mid(restAt);
            return true;
        }
    }
    return false;
}

bool TYubin7::findCity(const QString& address, const QString& pref, TFound& found) {
    std::vector<qsizetype> starts;
    if (address.startsWith(pref)) {
        starts = {pref.size()};
    } else if (address.startsWith(QStringView(pref).chopped(1))) {
        // 東京千代田区, but also 京都市 of 京都府: try after the stem, then from the start.
        starts = {pref.size() - 1, 0};
    } else {
        starts = {0};
    }
    for (qsizetype s : starts)
        if (cityFrom(address, s, pref, found)) return true;
    const qsizetype bs = yubin::FirstDigit(address);
    const qsizetype county = address.indexOf(u'郡', starts.front());
    if (county >= 0 && county < bs && cityFrom(address, county + 1, pref, found)) return true;
    // Last: the text after the first 市区町村 character (or the county) as a town name.
    qsizetype after = -1;
    for (qsizetype p = starts.front(); p < bs && after < 0; ++p)
        if (in(kCityEnds, address.at(p))) after = p + 1;
    if (county >= 0 && county < bs) after = county + 1;
    if (after < 0) after = starts.front();  // no city written at all: 霞が関1-2-3
    const QString rest = address.mid(after);
    const QString town = yubin::Trim(rest.left(yubin::FirstDigit(rest)));
    if (town.isEmpty()) return false;
    for (TRange range : {TRange::Exact, TRange::Prefix}) {
        const QStringList cities = m_dict.Distinct(TIndex::iTodoCyou, {pref, town}, range, "Shikucyouson");
        if (cities.size() == 1) {
            found.Shikucyouson = cities.first();
            found.Rest = rest;
            return true;
        }
    }
    return false;
}

QString TYubin7::matchBlocks(const QString& pref, const QString& city, const QString& town, const QString& rest) {
    const auto entries = m_dict.Lookup(TIndex::iTodoShikuCyouID, {pref, city, town}, TRange::Exact);
    QString fallback;
    for (const auto& e : entries) {
        if (e.Banchi.isEmpty()) {
            if (fallback.isEmpty()) fallback = e.ZIP7;
        } else if (yubin::MatchBanchi(e.Banchi, rest)) {
            return e.ZIP7;
        }
    }
    return fallback;
}

QString TYubin7::townCode(const QString& pref, const QString& city, const QString& form) {
    auto hasPrefix = [&](qsizetype c) {
        const QString town = yubin::Trim(form.left(c));
        return !town.isEmpty() && m_dict.Count(TIndex::iTodoShikuCyou, {pref, city, town}, TRange::Prefix, 1) > 0;
    };
    // The town is the longest beginning of the text that names one. Town names themselves
    // contain の, ノ, ー and 番 (丸の内, 虎ノ門, 四番町) and, in Hokkaido, numbers (緑が丘東５条,
    // 東鷹栖１３線), so no character marks where the name ends. No town starts with a longer
    // beginning than the longest one that starts a town (with 町 appended or not), so the
    // search starts there, found by halving.
    qsizetype lo = 0, hi = form.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (hasPrefix(mid)) lo = mid;
        else hi = mid - 1;
    }
    for (qsizetype c = lo; c >= 1; --c) {
        QString town = yubin::Trim(form.left(c));
        if (town.isEmpty()) continue;
        QStringList codes = m_dict.Zip7s(TIndex::iTodoShikuCyou, {pref, city, town}, TRange::Exact);
        if (codes.size() == 1) return codes.first();
        codes = m_dict.Zip7s(TIndex::iTodoShikuCyou, {pref, city, town}, TRange::Prefix);
        if (codes.isEmpty()) {
            town += u'町';
            codes = m_dict.Zip7s(TIndex::iTodoShikuCyou, {pref, city, town}, TRange::Prefix);
            if (codes.isEmpty()) continue;
        }
        if (codes.size() == 1) return codes.first();
        if (QString zip = matchBlocks(pref, city, town, form.mid(c)); !zip.isEmpty()) return zip;
    }
    return QString();
}

QString TYubin7::findTown(const QString& pref, const QString& city, const QString& rest) {
    const QString t = yubin::Trim(rest);
    const std::array<QString, 7> forms{t,
                                       yubin::KeToKe(t),
                                       yubin::KeToGa(t),
                                       yubin::KeRemove(t),
                                       asciiDigitsToFull(t),
                                       digitsToKanji(t),
                                       yubin::DropPrefixes(t)};
    for (size_t f = 0; f < forms.size(); ++f) {
        // A form met before would fail again.
        if (forms[f].isEmpty() || std::find(forms.begin(), forms.begin() + f, forms[f]) != forms.begin() + f) continue;
        if (QString zip = townCode(pref, city, forms[f]); !zip.isEmpty()) return zip;
    }
    const QStringList codes = m_dict.Zip7s(TIndex::iTodoShikuCyou, {pref, city, kNotListed}, TRange::Exact);
    return codes.isEmpty() ? QString() : codes.first();
}

QString TYubin7::FindZip7(const QString& address, const QString& code, TFound* found) {
    TFound local;
    TFound& f = found ? *found : local;
    f = TFound();
    const QString c = NormalizeCode(code);
    f.Todoufuken = findPrefecture(address, c);
    if (f.Todoufuken.isEmpty()) return QString();
    if (!findCity(address, f.Todoufuken, f)) {
        f.Shikucyouson.clear();
        f.Rest.clear();
        return QString();
    }
    return findTown(f.Todoufuken, f.Shikucyouson, f.Rest);
}

namespace {


// Kanji numerals of block and house numbers become digits: a run followed by 丁目, 番地, 番 (not
// 番町), 号 or 地割, a run followed by の, ノ or "-" and another number, and a last run after
// one of those. Numerals that belong to names stay (六本木, 四番町, 八丁堀).
QString KanjiBlockNumbers(const QString& r) {
    QString out;
    for (qsizetype i = 0; i < r.size();) {
        if (!IsKanjiNumeral(r.at(i))) {
            out += r.at(i++);
            continue;
        }
        qsizetype j = i;
        while (j < r.size() && IsKanjiNumeral(r.at(j))) ++j;
        const QStringView run = QStringView(r).mid(i, j - i);
        const QStringView after = QStringView(r).mid(j);
        const QChar before = i > 0 ? r.at(i - 1) : QChar();
        const auto numberAt = [&](qsizetype k) { return k < r.size() && (IsDigit(r.at(k)) || IsKanjiNumeral(r.at(k))); };
        bool block = after.startsWith(u"丁目") || after.startsWith(u"番地") || after.startsWith(u"号") ||
                     after.startsWith(u"地割") || (after.startsWith(u"番") && !after.startsWith(u"番町"));
        if (!block && !after.isEmpty() && QStringView(u"のノ-").contains(after.front())) block = numberAt(j + 1);
        if (!block && after.isEmpty()) block = QStringView(u"のノ-番号目").contains(before) || IsDigit(before);
        const int value = block ? KanjiNumeralValue(run) : -1;
        out += value >= 0 ? QString::number(value) : run.toString();
        i = j;
    }
    return out;
}

}  // namespace

QString TYubin7::AddressNumber(const QString& rest) {
    const QString r = KanjiBlockNumbers(yubin::RemoveChars(ToHalfWidth(rest), u"&/・･,､、 "));
    QString out;
    QString pending;
    auto isLetter = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
    for (qsizetype i = 0; i < r.size();) {
        const QChar ch = r.at(i);
        if (isLetter(ch)) {
            // A number before a letter is its own part: "5-12A" → "5-12-A".
            if (!pending.isEmpty()) out += pending + u'-';
            pending.clear();
            qsizetype j = i;
            while (j < r.size() && isLetter(r.at(j))) ++j;
            if (j - i == 1) out += QString(ch) + u'-';
            i = j;
            continue;
        }
        if (IsDigit(ch)) {
            pending += ch;
            ++i;
            continue;
        }
        const QStringView two = QStringView(r).mid(i, 2);
        if (!pending.isEmpty() && (two == u"丁目" || two == u"番地" || two == u"地割")) {
            out += pending + u'-';
            i += 2;
        } else if (!pending.isEmpty() && in(u"丁番号線のノ-ﾉ区", ch)) {
            out += pending + u'-';
            ++i;
        } else {
            out += pending + ch;
            ++i;
        }
        pending.clear();
    }
    if (!pending.isEmpty()) out += u'-' + pending;
    // Everything but digits, letters and "-" becomes "-"; runs of "-" become one, none at the
    // ends.
    QString clean;
    for (QChar ch : out) {
        const QChar c = (IsDigit(ch) || isLetter(ch) || ch == u'-') ? ch : QChar(u'-');
        if (c == u'-' && (clean.isEmpty() || clean.back() == u'-')) continue;
        clean += c;
    }
    while (clean.endsWith(u'-')) clean.chop(1);
    return clean;
}

QString TYubin7::CustomerBarcodeData(const QString& address, const QString& code) {
    const QString c = NormalizeCode(code);
    QString zip7, rest;
    if (c.size() == 7) {
        zip7 = c;
        rest = address;
    } else {
        TFound found;
        zip7 = FindZip7(address, c, &found);
        rest = found.Rest;
    }
    if (zip7.isEmpty() || rest.isEmpty()) return QString();
    return zip7 + AddressNumber(rest);
}
