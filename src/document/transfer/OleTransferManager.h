#pragma once
// The transfer manager: the flavours this program knows, which draw-object class each pasted
// flavour becomes, and every send-data object alive in this process (a paste of our own data
// takes fresh copies of the live objects instead of reading the stream).
//
// The program sets the private format names and its product name once at start, then registers
// the receiving flavours in order (RegisterProgramFlavors). FindFlavor walks the data object's
// formats in the data object's own order and takes the first registered flavour matching one.

#include "document/transfer/DataFlavor.h"
#include "document/transfer/SendDataObject.h"

#include <memory>
#include <vector>

class IUserPrompt;
struct TDrawObjectClass;

// What a paste gives: a list of objects (our own format) or one new object of a flavour's class.
struct TTransferResult {
    std::vector<std::unique_ptr<TDrawObject>> Objects;
    bool IsObjectList = false;
    bool IsEmpty() const { return Objects.empty(); }
};

class TOleTransferManager {
public:
    // formatName and dataName are the private formats' names ("VDR-CF", "VDR-CD"); the MIME
    // types are application/x- and the name in lower case.
    TOleTransferManager(const QString& formatName, const QString& dataName, const QString& productName);
    TOleTransferManager(const TOleTransferManager&) = delete;
    TOleTransferManager& operator=(const TOleTransferManager&) = delete;
    ~TOleTransferManager();

    // The program's manager, created on first use; "not initialized" before SetPrivateFormatNames.
    static TOleTransferManager& Instance();
    static void SetPrivateFormatNames(const QString& formatName, const QString& dataName, const QString& productName);
    // Whether Instance() can answer (the names are set, or a manager is installed).
    static bool Available();
    // Installs a manager in place of the program's own (not owned); none puts it back.
    static TOleTransferManager* Install(TOleTransferManager* manager);

    // Appends a receiving flavour and the class its data becomes (none for the private flavour).
    void RegisterFlavor(const TDataFlavor& flavor, const TDrawObjectClass* targetClass);
    // The program's receiving flavours, in order: bitmap (PNG), vector picture (SVG), EMF, WMF,
    // text, BMP, JPEG, file URL. The picture flavours need the illustration class; without one only text
    // is registered.
    void RegisterProgramFlavors(const TDrawObjectClass* illustClass, const TDrawObjectClass& textClass);
    const std::vector<const TDataFlavor*>& Flavors() const { return m_flavors; }
    const std::vector<const TDrawObjectClass*>& TargetClasses() const { return m_targetClasses; }

    const TDataFlavor* FindFlavor(const QMimeData& data) const;
    bool CanAccept(const QMimeData* data) const { return data && FindFlavor(*data); }
    // The object(s) made from the flavour's data; a failure is shown through the prompt and
    // gives an empty result.
    TTransferResult Convert(const QMimeData& data, const TDataFlavor& flavor, IUserPrompt& prompt) const;
    TTransferResult GetDropObject(const QMimeData& data, IUserPrompt& prompt) const;
    // Convert without the prompt: raises the failure's message.
    TTransferResult ConvertOrThrow(const QMimeData& data, const TDataFlavor& flavor) const;
    // The registered flavours the data object offers (in its order) that have a display name.
    std::vector<const TDataFlavor*> PasteSpecialCandidates(const QMimeData& data) const;

    // A new send-data object over copies of the objects (the caller hands it to the clipboard or
    // a drag, which own it). An empty list raises "TOleTransferManager.SendToClipboard".
    std::unique_ptr<TSendDataObject> NewSendData(const TDrawObjList& objects, const TCoordSystem& system);
    const std::vector<TSendDataObject*>& LiveObjects() const { return m_liveObjects; }
    // The live send-data object with exactly this header, or none.
    const TSendDataObject* FindLive(const TIdentityHeader& header) const;

    // The program's name as the user sees it ("モリバンテラ２").
    const QString& ProductName() const { return m_productName; }

    // The flavours, owned.
    const TTVFormatFlavor& FormatFlavor() const { return m_formatFlavor; }
    const TTVDataFlavor& DataFlavor() const { return m_dataFlavor; }
    const TTextFlavor& TextFlavor() const { return m_textFlavor; }
    const TPictureBytesFlavor& SvgFlavor() const { return m_svgFlavor; }
    const TBitmapFlavor& BitmapFlavor() const { return m_bitmapFlavor; }
    const TBitmapFlavor& DIBFlavor() const { return m_dibFlavor; }
    const TPictureBytesFlavor& EnhMetafileFlavor() const { return m_emfFlavor; }
    const TPictureBytesFlavor& MetafilePictFlavor() const { return m_wmfFlavor; }
    const TPictureBytesFlavor& JpegFlavor() const { return m_jpegFlavor; }
    const TFileUrlFlavor& FileUrlFlavor() const { return m_fileUrlFlavor; }

private:
    friend class TSendDataObject;
    void AddLive(TSendDataObject* object);
    void RemoveLive(TSendDataObject* object);
    uint32_t NextIdentity();
    TTransferResult LoadPrivate(const QMimeData& data) const;

    QString m_productName;
    TTVFormatFlavor m_formatFlavor;
    TTVDataFlavor m_dataFlavor;
    TTextFlavor m_textFlavor;
    TPictureBytesFlavor m_svgFlavor;
    TBitmapFlavor m_bitmapFlavor;
    TBitmapFlavor m_dibFlavor;
    TPictureBytesFlavor m_emfFlavor;
    TPictureBytesFlavor m_wmfFlavor;
    TPictureBytesFlavor m_jpegFlavor;
    TFileUrlFlavor m_fileUrlFlavor;
    std::vector<const TDataFlavor*> m_flavors;
    std::vector<const TDrawObjectClass*> m_targetClasses;
    std::vector<TSendDataObject*> m_liveObjects;
    uint32_t m_nextIdentity;
};

// The program's manager (TOleTransferManager::Instance).
TOleTransferManager& OleTransferManager();
