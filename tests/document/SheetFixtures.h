#pragma once
// Papers and sheets for the sheet, card and printing tests.

#include "TestKinds.h"

#include "common/ScriptedPrompt.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <QTemporaryDir>

#include <memory>

// A4 with rows × columns labels of 90 × 50 mm from (10, 15) mm, gaps in hundredths.
std::unique_ptr<TFixedPaperType> RepeatedPaper(int rows, int columns, int32_t gapX = 200, int32_t gapY = 0);
// A free paper with n labels of 40 × 30 mm in a row from (5, 5) mm, 2 mm apart.
std::unique_ptr<TFreePaperType> FreePaper(int n);
// A free paper of 100 × 65 mm with one label of 91 × 55 mm at (4.5, 5) mm: a sample card.
std::unique_ptr<TFreePaperType> SampleCardPaper(const QString& name);
// A postcard-sized single sheet with a printable area 3 mm in from each edge.
std::unique_ptr<TOnePaperType> SinglePaper();

// A new sheet of the program's sheet class on that paper.
std::unique_ptr<TSheetObject> MakeSheet(std::unique_ptr<TPaperType> paper, bool separate, bool landscape = false,
                                        bool backSide = false);

// The test registry, the paper kinds, a scripted prompt and a temporary folder.
class SheetTest : public RegistryTest {
protected:
    void SetUp() override;
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // Writes bytes to a file of the folder and answers its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray ReadFile(const QString& path);

    TScriptedPrompt Prompt;
    QTemporaryDir Dir;
};
