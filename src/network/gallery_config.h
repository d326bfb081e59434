#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>

#include "network/parser_simple.h"

class RemoteData;

// The online gallery's addresses and the limits of a published picture.
// The limits come from a small enciphered "key = value" text: the copy
// stored in the user data folder, else the built-in one, refreshed from the
// maker's service once a run. The getters are read from the painter thread
// too, so the text is guarded.
class GalleryConfig
{
public:
    static constexpr int kMinPicSide = 16;
    static constexpr int kMaxPicSide = 16384;
    // A configuration is a few lines: a bigger reply is none.
    static constexpr qint64 kReplyCap = 64 * 1024;

    // Made by the first call, on the GUI thread.
    static GalleryConfig& GetInstance();

    // The built-in copy's path is given for tests; the download starts at
    // once.
    explicit GalleryConfig(QString const& builtInPath = ":/configs/DAVadazuvIdazuvo.dat");
    ~GalleryConfig();

    bool IsRefreshing() const;

    static QString GetPublishUrl();
    static QString GetListUrl();
    static QString GetStoredPath();
    // The stored copy's bytes into bytes; false, and the built-in copy
    // serves, when it is missing, no regular file or larger than a reply may
    // be (only replies within the cap are stored). Never reads past the cap.
    static bool ReadStored(QString const& path, QByteArray& bytes);

    // Clamped to the sides a picture can sensibly have and to a JPEG
    // quality, whatever the text says.
    int GetPicMaxWidth() const;
    int GetPicMaxHeight() const;
    int GetPicCompression() const;

    // Whether the text names at least one limit and every limit it names is
    // a usable number: only such a text replaces the one in effect.
    static bool IsConfiguration(QString const& text);

    // The request hash the gallery checks: lower-case hexadecimal SHA-512
    // of the proof text, the first half (plus one) of e-mail and name, the
    // constant, and the rest. Proof and constant are deployment
    // configuration ("VELLORA_GALLERY_PROOF", "VELLORA_GALLERY_CONSTANT",
    // else "gallery_proof", "gallery_constant" in "general"); empty when
    // they are not configured as 10 and 8 characters.
    static QString RequestHash(QString const& email, QString const& name);
    static QString RequestHash(QString const& proof, QString const& constant, QString const& email,
                               QString const& name);

private:
    void OnReply(QByteArray const& body);
    int Limit(char const* key, int fallback, int low, int high) const;

    std::unique_ptr<RemoteData> mpRemote;
    mutable QMutex mMutex;
    ParserSimple mConfig;
};
