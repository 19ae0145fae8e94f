/*
 * Picks the flavour for pasted or dropped data, builds draw objects from it, and keeps the list of
 * live send-data objects. GetDropObject finds a flavour and passes it to Convert, which wraps
 * ConvertOrThrow and shows failures through the prompt. The private flavour goes to LoadPrivate,
 * which clones live objects or reads the stream; other flavours create one object of their
 * registered class and hand it the loaded value. The private names must be set before Instance is
 * first used, unless a manager is installed. The lists hold plain pointers, so what they point to
 * must outlive its entry.
 */
#include "document/transfer/OleTransferManager.h"

#include "document/objects/DrawObjManager.h"
#include "foundation/UserPrompt.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

struct TPrivateNames {
    QString Format, Data, Product;
};

// A function-local static is built on first use, so the names can be set even during static
// initialisation elsewhere.
TPrivateNames& ProgramNames() {
    static TPrivateNames names;
    return names;
}

// Not owned: whoever installs a manager must take it out again before destroying it.
TOleTransferManager* g_installed = nullptr;

QString MimeOfName(const QString& name) { return QStringLiteral("application/x-") + name.toLower(); }

}  // namespace

TOleTransferManager::TOleTransferManager(const QString& formatName, const QString& dataName, const QString& productName)
    : m_productName(productName), m_formatFlavor(MimeOfName(formatName), productName), m_dataFlavor(MimeOfName(dataName)),
      m_svgFlavor(QStringLiteral("image/svg+xml"), {}, QStringLiteral("SVG"), QStringLiteral(u"SVG形式の画像ｵﾌﾞｼﾞｪｸﾄ")),
      m_bitmapFlavor(QStringLiteral("image/png"), {}, QStringLiteral(u"ﾋﾞｯﾄﾏｯﾌﾟ")),
      m_dibFlavor(QStringLiteral("image/bmp"), {QStringLiteral("image/x-bmp"), QStringLiteral("image/x-ms-bmp")},
                  QStringLiteral("DIB")),
      m_emfFlavor(QStringLiteral("image/x-emf"), {QStringLiteral("image/emf")}, QStringLiteral(u"拡張ﾒﾀﾌｧｲﾙ(EMF)"),
                  QStringLiteral(u"EMF形式の画像ｵﾌﾞｼﾞｪｸﾄ")),
      m_wmfFlavor(QStringLiteral("image/x-wmf"), {QStringLiteral("image/wmf"), QStringLiteral("application/x-msmetafile")},
                  QStringLiteral(u"ﾒﾀﾌｧｲﾙ(WMF)"), QStringLiteral(u"WMF形式の画像ｵﾌﾞｼﾞｪｸﾄ")),
      m_jpegFlavor(QStringLiteral("image/jpeg"), {QStringLiteral("image/jpg"), QStringLiteral("image/pjpeg")},
                   QStringLiteral("JPEG"), QStringLiteral(u"JPEG形式の画像ｵﾌﾞｼﾞｪｸﾄ")),
      // A random start, so that a header from another process is never taken for one of ours.
      m_nextIdentity(QRandomGenerator::system()->generate()) {
    // The private flavour has no target class because LoadPrivate makes its objects. The stream
    // flavour is not registered at all: it is read only after the header has been checked. The
    // list stores addresses of this object's own members, which a copied manager would still point
    // to.
    RegisterFlavor(m_formatFlavor, nullptr);
}

TOleTransferManager::~TOleTransferManager() = default;

void TOleTransferManager::SetPrivateFormatNames(const QString& formatName, const QString& dataName,
                                                const QString& productName) {
    // Has no effect on a program manager that already exists, since Instance reads the names only
    // when it builds one.
    ProgramNames() = {formatName, dataName, productName};
}

bool TOleTransferManager::Available() {
    // Tests the same conditions as Instance, so callers can ask first and avoid the exception. The
    // product name may be empty.
    return g_installed || (!ProgramNames().Format.isEmpty() && !ProgramNames().Data.isEmpty());
}

TOleTransferManager& TOleTransferManager::Instance() {
    if (g_installed) return *g_installed;
    const TPrivateNames& names = ProgramNames();
    if (names.Format.isEmpty() || names.Data.isEmpty()) throw ETransferException(QStringLiteral("not initialized"));
    // Built once, on the first call that gets this far; while another manager is installed, the
    // function returns earlier and this one is not created.
    static TOleTransferManager program(names.Format, names.Data, names.Product);
    return program;
}

// Returns the previous manager so that a temporary replacement can be undone by installing that
// pointer again; null means the program's own.
TOleTransferManager* TOleTransferManager::Install(TOleTransferManager* manager) {
    TOleTransferManager* previous = g_installed;
    g_installed = manager;
    return previous;
}

TOleTransferManager& OleTransferManager() { return TOleTransferManager::Instance(); }

// The two vectors run in parallel: the class at an index belongs to the flavour at the same index,
// so both must grow together. If a flavour is registered twice, ConvertOrThrow uses the class of
// the first entry.
void TOleTransferManager::RegisterFlavor(const TDataFlavor& flavor, const TDrawObjectClass* targetClass) {
    m_flavors.push_back(&flavor);
    m_targetClasses.push_back(targetClass);
}

void TOleTransferManager::RegisterProgramFlavors(const TDrawObjectClass* illustClass, const TDrawObjectClass& textClass) {
    // Without an illustration class the picture and file flavours stay unregistered, so FindFlavor
    // does not find them and a data object offering only pictures is not accepted.
    if (illustClass) {
        RegisterFlavor(m_bitmapFlavor, illustClass);
        RegisterFlavor(m_svgFlavor, illustClass);
        RegisterFlavor(m_emfFlavor, illustClass);
        RegisterFlavor(m_wmfFlavor, illustClass);
    }
    RegisterFlavor(m_textFlavor, &textClass);
    if (illustClass) {
        RegisterFlavor(m_dibFlavor, illustClass);
        RegisterFlavor(m_jpegFlavor, illustClass);
        RegisterFlavor(m_fileUrlFlavor, illustClass);
    }
}

const TDataFlavor* TOleTransferManager::FindFlavor(const QMimeData& data) const {
    // The offered formats form the outer loop, so the source's preference outranks registration
    // order. With text/html, text/plain and image/png offered, nothing matches the first and text
    // is chosen, although the bitmap flavour is registered earlier.
    for (const QString& format : data.formats())
        for (const TDataFlavor* flavor : m_flavors)
            if (flavor->Matches(format)) return flavor;
    return nullptr;
}

std::vector<const TDataFlavor*> TOleTransferManager::PasteSpecialCandidates(const QMimeData& data) const {
    std::vector<const TDataFlavor*> candidates;
    for (const QString& format : data.formats())
        for (const TDataFlavor* flavor : m_flavors) {
            if (!flavor->Matches(format)) continue;
            // Two offered formats can lead to one flavour, such as image/bmp and image/x-bmp, so a
            // flavour already in the list is not added again.
            if (!flavor->DisplayName().isEmpty() &&
                std::find(candidates.begin(), candidates.end(), flavor) == candidates.end())
                candidates.push_back(flavor);
            // Each format counts for its first matching flavour only, as in FindFlavor, even when
            // that flavour has no display name and is left out.
            break;
        }
    return candidates;
}

TTransferResult TOleTransferManager::LoadPrivate(const QMimeData& data) const {
    const QByteArray headerBytes = m_formatFlavor.LoadFromDataObject(data).toByteArray();
    if (headerBytes.isEmpty()) throw ETransferException(NoDataMessage());
    const TIdentityHeader header = TIdentityHeader::FromBytes(headerBytes);
    TTransferResult result;
    result.IsObjectList = true;
    // The live lookup comes before the version check because cloning needs neither the stream nor
    // its version. Cloning leaves the live objects in place, so the same data can be pasted again.
    if (const TSendDataObject* live = FindLive(header)) {
        // Our own data: fresh copies of the live objects; the stream is not read.
        for (const TDrawObject* object : live->Objects()) result.Objects.push_back(CloneObject(*object));
        return result;
    }
    // Equal and older versions are read; a newer one, or a nonzero Reserved field, is refused
    // before the stream is touched.
    if (header.Reserved != 0 || header.Version > kTransferDataVersion) throw ETransferException(WrongVersionMessage());
    result.Objects = ReadObjectStream(m_dataFlavor.LoadFromDataObject(data).toByteArray());
    return result;
}

TTransferResult TOleTransferManager::ConvertOrThrow(const QMimeData& data, const TDataFlavor& flavor) const {
    // Flavours are compared by address, so the caller must pass the registered instance, not an
    // equal one made elsewhere.
    if (&flavor == &m_formatFlavor) return LoadPrivate(data);
    const auto it = std::find(m_flavors.begin(), m_flavors.end(), &flavor);
    const TDrawObjectClass* cls = it == m_flavors.end() ? nullptr : m_targetClasses[size_t(it - m_flavors.begin())];
    // Stops both for a flavour that was never registered and for one registered without a class,
    // before any data is loaded.
    if (!cls) throw ETransferException(QStringLiteral("flavorToDrawObjectClass"));
    const QVariant value = flavor.LoadFromDataObject(data);
    auto object = cls->Create();
    // The object is still held by its smart pointer here, so it is freed if SetFlavorData throws.
    object->SetFlavorData(flavor, value);
    TTransferResult result;
    result.Objects.push_back(std::move(object));
    return result;
}

TTransferResult TOleTransferManager::Convert(const QMimeData& data, const TDataFlavor& flavor, IUserPrompt& prompt) const {
    try {
        return ConvertOrThrow(data, flavor);
    } catch (const Exception& e) {
        // A program exception carries its own message for the user; other standard exceptions are
        // reported as bad data. Both end in the empty result below.
        prompt.Error(e.Message());
    } catch (const std::exception&) {
        prompt.Error(BadDataMessage());
    }
    return {};
}

TTransferResult TOleTransferManager::GetDropObject(const QMimeData& data, IUserPrompt& prompt) const {
    const TDataFlavor* flavor = FindFlavor(data);
    // Data without a known flavour gives an empty result with no message, so an empty result alone
    // does not mean that an error was shown.
    if (!flavor) return {};
    return Convert(data, *flavor, prompt);
}

std::unique_ptr<TSendDataObject> TOleTransferManager::NewSendData(const TDrawObjList& objects, const TCoordSystem& system) {
    // Too many objects raise the same exception as an empty list, before anything is created.
    if (objects.IsEmpty() || objects.Count() > kMaxTransferObjects)
        throw ETransferException(QStringLiteral("TOleTransferManager.SendToClipboard"));
    return std::make_unique<TSendDataObject>(*this, objects, system);
}

// Searches in the order of adding and dereferences each pointer, so an object must be removed from
// the list before it is destroyed.
const TSendDataObject* TOleTransferManager::FindLive(const TIdentityHeader& header) const {
    for (const TSendDataObject* object : m_liveObjects)
        if (object->Header().SameAs(header)) return object;
    return nullptr;
}

void TOleTransferManager::AddLive(TSendDataObject* object) { m_liveObjects.push_back(object); }

void TOleTransferManager::RemoveLive(TSendDataObject* object) {
    // Removing a pointer that is not in the list does nothing.
    m_liveObjects.erase(std::remove(m_liveObjects.begin(), m_liveObjects.end(), object), m_liveObjects.end());
}

// Returns the current value and then advances it. The unsigned counter wraps from 4294967295 to 0,
// so a value repeats only after 2^32 calls.
uint32_t TOleTransferManager::NextIdentity() { return m_nextIdentity++; }
