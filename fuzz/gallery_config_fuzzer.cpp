// The gallery configuration: any bytes as the built-in copy and as the copy
// a download stored in the data folder. The first byte chooses: even, the
// rest as the file holds it; odd, the rest as the text, enciphered here as
// the service does, so that the fuzzer reaches the text's reader. The
// limits it gives stay within the sides a picture can have and a JPEG
// quality, whatever it says.
#include "fuzz_home.h"
#include "network/crypto.h"
#include "network/gallery_config.h"
#include "network/service_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>

namespace {

void check_limits(GalleryConfig const& config)
{
    for (int side : {config.GetPicMaxWidth(), config.GetPicMaxHeight()}) {
        if (side < GalleryConfig::kMinPicSide || side > GalleryConfig::kMaxPicSide)
            __builtin_trap();
    }
    if (config.GetPicCompression() < 0 || config.GetPicCompression() > 100)
        __builtin_trap();
}

FuzzHome<QCoreApplication>* home = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = new FuzzHome<QCoreApplication>("fuzz_gallery_config");
    // A cipher of our own: a deployment configures the real one.
    qputenv("VELLORA_SERVICE_KEY", QByteArray(Crypto::kAesKeyBytes, 'k').toHex());
    qputenv("VELLORA_SERVICE_IV", QByteArray(Crypto::kAesIvBytes, 'v').toHex());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray const rest(reinterpret_cast<char const*>(data + 1), int(size - 1));
    (void)GalleryConfig::IsConfiguration(QString::fromLatin1(rest));
    QByteArray const bytes =
        data[0] % 2 ? Crypto::aes_cfb_encrypt(ServiceConfig::GetKey(), ServiceConfig::GetIv(), rest) : rest;
    QString const builtIn = home->FilePath("built_in.dat");
    QString const stored = GalleryConfig::GetStoredPath();
    {
        QFile file(builtIn);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    QFile::remove(stored);
    check_limits(GalleryConfig(builtIn));
    // The stored copy wins over the built-in one when there is one.
    QDir().mkpath(QFileInfo(stored).path());
    QFile::copy(builtIn, stored);
    check_limits(GalleryConfig(home->FilePath("missing.dat")));
    QFile::remove(stored);
    return 0;
}
