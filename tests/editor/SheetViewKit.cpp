/*
 * Builds the papers and sheets that the sheet-view tests run on. A paper comes either from the
 * catalogue file or from measures set by hand. It is then moved into a fresh sheet, and the
 * address sheet goes on to fill the front cards that the paper gives it. Lengths are in hundredths
 * of a millimetre, so A4 is 21000 × 29700. Callers own what they get back.
 */
#include "SheetViewKit.h"

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawRectangle.h"
#include "document/properties/CharProperty.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "foundation/DataPaths.h"
#include "paper/PaperDef.h"

// The first match in group order wins. Null stands both for a catalogue that failed to load and
// for a name that was not found, so callers must check before use.
std::unique_ptr<TPaperType> CataloguePaper(const QString& prefix) {
    TPaperList list;
    TPaperHeader header = TPaperHeader::Standard();
    try {
        list.LoadFromFile(ProgramDataFolder() + QStringLiteral("/PAPER0.PPR"), header, false);
    } catch (const Exception&) {
        return nullptr;  // the catalogue is not built
    }
    // The papers belong to the local list, which ends with this function, so the match is handed
    // out as a clone.
    for (int g = 0; g < list.GroupCount(); ++g)
        for (int i = 0; i < list.Groups(g).Count(); ++i)
            if (list.Groups(g).Papers(i).Name.startsWith(prefix)) return list.Groups(g).Papers(i).Clone();
    return nullptr;
}

std::unique_ptr<TSheetObject> AddressSheet(std::unique_ptr<TPaperType> paper, bool separate) {
    auto sheet = SheetManager().NewSheet();
    // The paper must be set before the loop below, which walks the sheet's cards and asks them for
    // their size.
    sheet->SetPaper(std::move(paper), separate, false, false);
    static const QStringList towns{QStringLiteral(u"東京都千代田区丸の内１－１－１"), QStringLiteral(u"大阪府大阪市北区梅田２－４－９"),
                                   QStringLiteral(u"北海道札幌市中央区北一条西２"), QStringLiteral(u"福岡県福岡市博多区博多駅前３－２")};
    static const QStringList names{QStringLiteral(u"山田 太郎 様"), QStringLiteral(u"佐藤 花子 様"), QStringLiteral(u"鈴木 一郎 様"),
                                   QStringLiteral(u"高橋 美咲 様")};
    int i = 0;
    for (const auto& card : sheet->FrontCards()) {
        int32_t w = 0, h = 0;
        card->GetDrawingSize(w, h);
        auto frame = std::make_unique<TDrawRectangle>();
        frame->RectProperty().Rect = TCoordRect(100, 100, w - 100, h - 100);
        card->AddObject(std::move(frame));
        auto text = std::make_unique<TDrawCharacter>();
        text->RectProperty().Rect = TCoordRect(200, 200, w - 200, h - 200);
        // The card index makes the text differ: card 5 gets 〒105-1185 with the second town and
        // second name, since 5 % 4 is 1.
        text->StrListProperty().Lines = QStringList{QStringLiteral(u"〒%1-%2").arg(100 + i).arg(1000 + 37 * i),
                                                    towns[i % towns.size()], names[i % names.size()]};
        text->CharProperty().FontName = QStringLiteral(u"ＭＳ 明朝");
        text->CharProperty().FontSize = 9;
        card->AddObject(std::move(text));
        // Filling the card must not count as an undoable edit.
        card->History().Clear();
        ++i;
    }
    return sheet;
}

std::unique_ptr<TFixedPaperType> TwelveLabelPaper() {
    auto p = std::make_unique<TFixedPaperType>();
    p->Name = QStringLiteral(u"A4 12面");
    p->Size = TCoordPoint(21000, 29700);
    p->Margin = TCoordPoint(1860, 2130);
    p->Gap = TCoordPoint(0, 0);
    // Two columns of 8640 plus a margin of 1860 on both sides make exactly 21000. Six rows of 4230
    // take 25380 of the 29700 height.
    p->LabelSize = TCoordPoint(8640, 4230);
    p->Rows = 6;
    p->Columns = 2;
    return p;
}

std::unique_ptr<TSheetObject> OneLabelSheet(TCoordPoint labelSize, TCoordPoint paperSize) {
    auto paper = std::make_unique<TFixedPaperType>();
    paper->Name = QStringLiteral("one");
    paper->Size = paperSize;
    paper->LabelSize = labelSize;
    paper->Rows = paper->Columns = 1;
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(std::move(paper), true, false, false);
    return sheet;
}
