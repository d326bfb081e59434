#include <gtest/gtest.h>

#include "network/crypto.h"
#include "network/service_config.h"
#include "scoped_env.h"

namespace {

// The published CFB128-AES256 example (NIST SP 800-38A, F.3.13).
QByteArray const kNistKey = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
QByteArray const kNistIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

TEST(Crypto, DigestHexAndCipherMatchThePublishedValues)
{
    Crypto::Hash<CryptoPP::SHA512> hash;
    hash.FromString("abc");
    ASSERT_EQ(hash.GetDigest().size(), 64u);
    std::string const hex = Crypto::Encoder<CryptoPP::HexEncoder>::ToString(hash.GetDigest().data(), 64);
    EXPECT_EQ(hex, "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                   "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");
    unsigned char const bytes[] = {0x00, 0x0f, 0xa0};
    EXPECT_EQ(Crypto::Encoder<CryptoPP::HexEncoder>::ToString(bytes, 3), "000FA0");

    QByteArray const plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a");
    EXPECT_EQ(Crypto::aes_cfb_encrypt(kNistKey, kNistIv, plain).toHex(), "dc7e84bfda79164b7ecd8486985d3860");
    // No padding: any length comes back as long and whole.
    QByteArray const odd = "version=152\nplatform=lin\n";
    QByteArray const sealed = Crypto::aes_cfb_encrypt(kNistKey, kNistIv, odd);
    EXPECT_EQ(sealed.size(), odd.size());
    EXPECT_EQ(Crypto::aes_cfb_decrypt(kNistKey, kNistIv, sealed), odd);
    EXPECT_TRUE(Crypto::aes_cfb_encrypt(kNistKey.left(16), kNistIv, odd).isEmpty());
    EXPECT_TRUE(Crypto::aes_cfb_encrypt(kNistKey, kNistIv.left(8), odd).isEmpty());
}

TEST(ServiceConfig, TheCipherAndLineNamesComeFromTheDeployment)
{
    {
        ScopedEnv key("VELLORA_SERVICE_KEY", QByteArray());
        ScopedEnv iv("VELLORA_SERVICE_IV", QByteArray());
        EXPECT_FALSE(ServiceConfig::HasCipher());
        EXPECT_TRUE(ServiceConfig::EncipherToBase64("x").isEmpty());
    }
    {
        // One digit short, or a non-digit: no cipher rather than a wrong one.
        ScopedEnv key("VELLORA_SERVICE_KEY", kNistKey.toHex().left(63));
        ScopedEnv iv("VELLORA_SERVICE_IV", kNistIv.toHex());
        EXPECT_FALSE(ServiceConfig::HasCipher());
    }
    ScopedEnv key("VELLORA_SERVICE_KEY", kNistKey.toHex());
    ScopedEnv iv("VELLORA_SERVICE_IV", kNistIv.toHex());
    ScopedEnv lines("VELLORA_SERVICE_LINES", "platform=pf, version_number = vn,home=a=b");
    ASSERT_TRUE(ServiceConfig::HasCipher());
    QString const text = ServiceConfig::InfoText({{ServiceConfig::Line::VersionNumber, "152"},
                                                  {ServiceConfig::Line::HomeFolder, ""},
                                                  {ServiceConfig::Line::Platform, "lin"}});
    EXPECT_EQ(text, "vn=152\nhome=\npf=lin\n");
    QString const base64 = ServiceConfig::EncipherToBase64(text);
    EXPECT_EQ(Crypto::aes_cfb_decrypt(kNistKey, kNistIv, QByteArray::fromBase64(base64.toLatin1())), text.toUtf8());
    EXPECT_EQ(ServiceConfig::PercentEncode("a+b/c=-._~"), "a%2Bb%2Fc%3D-._~");
    // The home folder's name says who the user is: not sent unless agreed.
    EXPECT_TRUE(ServiceConfig::HomeFolderValue().isEmpty());
}

} // namespace
