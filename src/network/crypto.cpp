#include "network/crypto.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

namespace Crypto {

namespace {

template <class Mode>
QByteArray aes_cfb(QByteArray const& key, QByteArray const& iv, QByteArray const& data)
{
    if (key.size() != kAesKeyBytes || iv.size() != kAesIvBytes)
        return QByteArray();
    QByteArray out(data.size(), '\0');
    if (data.isEmpty())
        return out;
    // Full-block feedback: the one CFB form the services speak.
    Mode cipher(reinterpret_cast<CryptoPP::byte const*>(key.constData()), key.size(),
                reinterpret_cast<CryptoPP::byte const*>(iv.constData()), CryptoPP::AES::BLOCKSIZE);
    cipher.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()),
                       reinterpret_cast<CryptoPP::byte const*>(data.constData()), std::size_t(data.size()));
    return out;
}

} // namespace

QByteArray aes_cfb_encrypt(QByteArray const& key, QByteArray const& iv, QByteArray const& data)
{
    return aes_cfb<CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption>(key, iv, data);
}

QByteArray aes_cfb_decrypt(QByteArray const& key, QByteArray const& iv, QByteArray const& data)
{
    return aes_cfb<CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption>(key, iv, data);
}

} // namespace Crypto
