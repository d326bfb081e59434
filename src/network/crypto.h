#pragma once

#include <QByteArray>

#include <string>
#include <vector>

#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

// Thin wrappers over Crypto++ for the web services: a digest of a string,
// the hexadecimal text of bytes, and the AES-256-CFB cipher (128-bit
// feedback, no padding) whose Base64 text some requests carry. The cipher
// only hides the text from a casual look; the key is no secret from anyone
// who holds the program, so nothing that needs protecting goes through it.
namespace Crypto {

template <class HashFunction>
class Hash
{
public:
    void FromString(std::string const& text)
    {
        HashFunction function;
        mDigest.assign(function.DigestSize(), 0);
        function.CalculateDigest(mDigest.data(), reinterpret_cast<CryptoPP::byte const*>(text.data()), text.size());
    }
    std::vector<unsigned char> const& GetDigest() const { return mDigest; }

private:
    std::vector<unsigned char> mDigest;
};

template <class EncoderType>
struct Encoder
{
    // Upper-case digits, two a byte, no separators.
    static std::string ToString(unsigned char const* data, int length)
    {
        std::string text;
        EncoderType encoder(nullptr, true, 0);
        encoder.Attach(new CryptoPP::StringSink(text));
        encoder.Put(data, length > 0 ? std::size_t(length) : 0);
        encoder.MessageEnd();
        return text;
    }
};

constexpr int kAesKeyBytes = 32;
constexpr int kAesIvBytes = 16;

// Empty when the key is not 32 bytes or the vector not 16; the result is as
// long as the input.
QByteArray aes_cfb_encrypt(QByteArray const& key, QByteArray const& iv, QByteArray const& data);
QByteArray aes_cfb_decrypt(QByteArray const& key, QByteArray const& iv, QByteArray const& data);

} // namespace Crypto
