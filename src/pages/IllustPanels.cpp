/*
 * Builds and runs the page that edits a drawn picture, and registers the form holding it. Refresh
 * copies the property into the widgets, and edits go back through UserEdit. The picture's
 * proportions concern a rectangle that belongs to another editor, so Refit and KeepAspectToggled
 * reach it through PositionEditor, change its property, then reload it and call Changed.
 * m_beforeRefit links the two: Refit fills it, switching the proportions off uses it up, and a
 * load empties it.
 */
#include "pages/IllustPanels.h"
#include "pages/PageLayout.h"

#include "document/objects/DrawIllustPlugins.h"
#include "document/operations/DrawIllustCreator.h"
#include "document/properties/IllustProperty.h"
#include "document/properties/RectProperty.h"
#include "foundation/Environ.h"
#include "foundation/UserPrompt.h"
#include "graphics/Illust.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Returns a reference to one function object shared by all editors, so assigning to it replaces
// the dialog for every later save.
TIllustPropEditor::TSaveFileChooser& TIllustPropEditor::SaveFileChooser() {
    static TSaveFileChooser chooser = [](QWidget* parent, const QString& folder, const QString& suffix,
                                         const QString& filter) {
        QFileDialog dialog(parent, QStringLiteral(u"名前を付けて保存"), folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked in our own words below
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return chooser;
}

TIllustPropEditor::TIllustPropEditor(QWidget* parent) : TShapePropEditor(TIllustProperty::Class()) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("IllustEditor"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QGroupBox* group = MakePanelGroup(widget, QStringLiteral(u"画像"), "ImageGroup");
    QGridLayout* g = MakePanelGrid(group);
    m_kind = new QLabel(group);
    m_kind->setObjectName(QStringLiteral("KindLabel"));
    AddPanelRow(g, 0, QStringLiteral(u"種類"), m_kind);
    m_size = new QLabel(group);
    m_size->setObjectName(QStringLiteral("SizeLabel"));
    AddPanelRow(g, 1, QStringLiteral(u"サイズ"), m_size);
    m_select = new QPushButton(QStringLiteral(u"画像の選択"), group);
    m_select->setObjectName(QStringLiteral("SelectBtn"));
    m_save = new QPushButton(QStringLiteral(u"ファイルに保存"), group);
    m_save->setObjectName(QStringLiteral("SaveBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_select);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    g->addLayout(buttons, 2, 0, 1, 3);

    QGroupBox* options = MakePanelGroup(widget, QStringLiteral(u"表示"), "OptionGroup");
    auto* o = new QVBoxLayout(options);
    m_keepAspect = new QCheckBox(QStringLiteral(u"縦横比を保持する"), options);
    m_keepAspect->setObjectName(QStringLiteral("KeepAspectCheck"));
    m_transparent = new QCheckBox(QStringLiteral(u"背景色を透過にする"), options);
    m_transparent->setObjectName(QStringLiteral("TransparentCheck"));
    o->addWidget(m_keepAspect);
    o->addWidget(m_transparent);

    layout->addWidget(group);
    layout->addWidget(options);

    // Context() is the receiver of each connection, so Qt drops them when that object goes and the
    // lambdas no longer run with their captured this.
    QObject::connect(m_select, &QPushButton::clicked, Context(), [this] { SelectImage(); });
    QObject::connect(m_save, &QPushButton::clicked, Context(), [this] { SaveToFile(); });
    QObject::connect(m_keepAspect, &QCheckBox::toggled, Context(), [this](bool on) { KeepAspectToggled(on); });
    QObject::connect(m_transparent, &QCheckBox::toggled, Context(), [this](bool on) { TransparentToggled(on); });
    SetWidget(widget);
}

// Needs a loaded Property, since it is dereferenced unchecked; Refit, SelectImage and SaveToFile
// test for one first. The cast relies on the class passed to the base constructor.
TIllustProperty& TIllustPropEditor::Illust() const { return static_cast<TIllustProperty&>(*Property); }

void TIllustPropEditor::Refresh() {
    const TIllustProperty& p = Illust();
    const auto& image = p.Image;
    m_kind->setText(image ? ImageTypeName(image->ImageType()) : QString());
    m_size->setText(image ? QStringLiteral(u"%1×%2ﾋﾟｸｾﾙ").arg(image->Width()).arg(image->Height()) : QString());
    m_keepAspect->setChecked(p.KeepAspect);
    m_transparent->setChecked(p.TransparentBack);
    // Hidden for a picture that cannot be transparent; always there without a picture.
    m_transparent->setVisible(!image || image->CanTransparent());
    m_save->setEnabled(image != nullptr);
    if (Loading()) m_beforeRefit.reset();  // a new edit remembers nothing yet
}

// DialogController is preferred and Controller is the fallback. The answer is null when neither is
// set, and both callers then leave the rectangle alone.
TRectPropEditor* TIllustPropEditor::PositionEditor() const {
    TPropEditControl* controller = DialogController ? DialogController : Controller;
    return controller ? controller->FindEditor<TRectPropEditor>() : nullptr;
}

void TIllustPropEditor::Refit() {
    TRectPropEditor* position = PositionEditor();
    if (!Property || !Illust().Image || !position || !position->Property) return;
    TRectProperty& rect = position->Rect();
    // Stored before fitting, so it is set even when RefitRect gives no result. A second re-fit
    // replaces it, so only the rectangle before the latest one can be restored.
    m_beforeRefit = rect.Rect;
    const auto& image = Illust().Image;
    const std::optional<TCoordRect> fitted =
        IllustCreation::RefitRect(rect.Rect, CardWidth, CardHeight, image->Width(), image->Height());
    if (!fitted) return;
    rect.Rect = *fitted;
    position->Load(*position->Property, position->Card, position->DialogController);  // shows it
    position->Changed();                                                              // and applies it
}

void TIllustPropEditor::KeepAspectToggled(bool on) {
    UserEdit([&] { Illust().KeepAspect = on; });
    // Refresh sets the box too, which can fire toggled; stopping here while loading keeps the mere
    // showing of a property from moving its rectangle.
    if (Loading() || !Property) return;
    if (on) {
        Refit();
    } else if (m_beforeRefit) {
        TRectPropEditor* position = PositionEditor();
        if (!position || !position->Property) return;
        // Puts the remembered rectangle back whole, in place of whatever position and size are set
        // by now. The memory is cleared with it, so switching off again without a re-fit in
        // between changes no rectangle.
        position->Rect().Rect = *m_beforeRefit;
        m_beforeRefit.reset();
        position->Load(*position->Property, position->Card, position->DialogController);
        position->Changed();
    }
}

void TIllustPropEditor::TransparentToggled(bool on) {
    UserEdit([&] { Illust().TransparentBack = on; });
}

void TIllustPropEditor::SelectImage() {
    if (!Property) return;
    IIllustSelector* selector = TDrawIllustPlugins::Instance().Selector();
    if (!selector) return;
    std::optional<TIllustSelection> answer = selector->SelectIllust();
    if (!answer || !answer->Image) return;
    UserEdit([&] {
        Illust().SetImage(answer->Image);  // TransparentBack follows the new picture
        Refresh();
    });
    // Runs after SetImage because Refit takes the proportions from the picture now in the
    // property.
    Refit();
}

void TIllustPropEditor::SaveToFile() {
    if (!Property || !Illust().Image) return;
    const auto& image = Illust().Image;
    const QString type = ImageTypeName(image->ImageType());
    const QString ext = type.toLower();
    // With a type name of BMP, say, ext is bmp and the filter starts with BMPﾌｧｲﾙ (*.bmp); the
    // same ext is the default suffix.
    const QString filter = QStringLiteral(u"%1ﾌｧｲﾙ (*.%2);;すべてのﾌｧｲﾙ (*)").arg(type, ext);
    const QString folder = Environ() ? Environ()->GetUserIllustFolder() : QString();
    const QString fileName = SaveFileChooser()(Widget(), folder, ext, filter);
    if (fileName.isEmpty()) return;
    // The question comes only for a file that exists, and any answer other than Yes leaves it
    // untouched.
    if (QFileInfo::exists(fileName) &&
        UserPrompt().YesNo(QStringLiteral(u"既存のファイルに上書きして良いのですね？"), TPromptAnswer::No) != TPromptAnswer::Yes)
        return;
    try {
        image->SaveDataToFile(fileName);
    } catch (const Exception&) {
        UserPrompt().Error(QStringLiteral(u"保存できませんでした"));
    }
}

TIllustPropPanels::TIllustPropPanels() {
    QWidget* page = MakePanelPage(Form(), "IllustPage");
    auto illust = std::make_unique<TIllustPropEditor>(page);
    // The widget goes on the page before the move below, which leaves illust empty. IllustEditor
    // is then a plain pointer to the editor handed to the panel.
    page->layout()->addWidget(illust->Widget());
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    IllustEditor = &AddPanel(QString::fromUtf16(kPanelIllust), page).AddEditor(std::move(illust));
}

void RegisterIllustPanelForms(TPropPanelRegistry& registry) {
    registry.RegisterForm({QString::fromUtf16(kPanelIllust)}, [] { return std::make_unique<TIllustPropPanels>(); });
}

void RegisterIllustPanelForms() { RegisterIllustPanelForms(PropPanelRegistry()); }
