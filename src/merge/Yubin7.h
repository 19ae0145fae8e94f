#pragma once
// Address → 7-digit postal code and customer-barcode data, from the postal-code dictionary.
//
// Addresses are written freely (old or new codes, either width, kanji numerals, 丁目/番地 or
// hyphens, ケ/ヶ/が, 大字/字): FindZip7 finds the prefecture, the city and the town by trying
// several spellings, and picks among a town's entries by their block-number conditions.
// Every failure gives an empty result, never an exception.

#include "merge/YubinDictionary.h"

#include <QString>

// Character operations of the address search; all work on whole characters.
namespace yubin {

// Without leading and trailing blanks and ideographic spaces.
QString Trim(const QString& text);
// Without every character that occurs in chars.
QString RemoveChars(const QString& text, QStringView chars);
// Kanji and full-width numerals become ASCII digits (一二三四五六七八九〇 壱弐参四伍 １…０),
// "、" and "，" become ",", blanks and ideographic spaces are dropped, everything else goes
// through ToHalfWidth; with appendComma a "," is added at the end.
QString NumeralsToDigits(const QString& text, bool appendComma);
// ケ variants: every ｹヶがガ → ケ; every ケｹヶガ → が; every ケｹヶガが removed.
QString KeToKe(const QString& text);
QString KeToGa(const QString& text);
QString KeRemove(const QString& text);
// Without every 大字 and 小字, then without every 字 and 町.
QString DropPrefixes(const QString& text);
// The first position of a digit of either width, or the length of the text. City names are
// searched up to there: の, ノ, ー, 丁 and 番 occur in names themselves (紀の川市), so they
// cannot mark where the block numbers begin.
qsizetype FirstDigit(const QString& text);

// True when the block-number condition of an entry ("（１～３丁目、５丁目）", "（その他）",
// "（１～５００「２１１番地を除く」）") holds for the block numbers of an address.
bool MatchBanchi(const QString& banchi, const QString& addressRest);

}  // namespace yubin

class TYubin7 {
public:
    // What FindZip7 found besides the code.
    struct TFound {
        QString Todoufuken;    // prefecture
        QString Shikucyouson;  // city
        QString Rest;          // the address after the city
    };

    explicit TYubin7(TYubinDictionary& dictionary) : m_dict(dictionary) {}

    // The 7-digit code for the address, helped by the code the user gave (old 3- or 5-digit,
    // or 7-digit; half width or full width, hyphens allowed). Empty when nothing is found.
    QString FindZip7(const QString& address, const QString& code, TFound* found = nullptr);

    // The 7-digit code followed by the address indication number ("1000013" + "1-2-3"), or
    // empty. A 7-digit code given with the address is used as it stands.
    QString CustomerBarcodeData(const QString& address, const QString& code);

    // The code as looked up: half width, without "-" and blanks; a 7-character code that is not
    // all digits is no code.
    static QString NormalizeCode(const QString& code);
    // The address indication number of the text after the city (or of the whole address).
    // Kanji numerals of block and house numbers count as digits (三丁目五番十号 → 3-5-10); those
    // of names do not (六本木, 四番町, 八丁堀).
    static QString AddressNumber(const QString& rest);

private:
    QString findPrefecture(const QString& address, const QString& code);
    QString prefectureOfCity(const QString& address);
    bool findCity(const QString& address, const QString& pref, TFound& found);
    bool cityFrom(const QString& address, qsizetype start, const QString& pref, TFound& found);
    QString findTown(const QString& pref, const QString& city, const QString& rest);
    QString townCode(const QString& pref, const QString& city, const QString& form);
    QString matchBlocks(const QString& pref, const QString& city, const QString& town, const QString& rest);

    TYubinDictionary& m_dict;
};
