#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "util/Digests.h"

namespace {

using namespace kestrane;

std::vector<uint8_t> BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The test suites of RFC 1321 and FIPS 180 (with the lengths around a block's end: 55, 56
// to 64 bytes, where the padding takes a second block), and a million "a".
TEST(Digests, GiveTheStandardTestVectors) {
    struct Case {
        std::string message;
        const char* md5;
        const char* sha1;
    };
    const std::string million(1000000, 'a');
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"a", "0CC175B9C0F1B6A831C399E269772661", "86F7E437FAA5A7FCE15D1DDCB9EAEAEA377667B8"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0", "C12252CEDA8BE8994D5FA0290A47231C1D16AAE3"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B",
         "32D10C7B8CF96570CA04CE37F2A19D84240D3A89"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215EF0796A20BCAAAE116D3876C664A",
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F",
         "761C457BF73B14D27E9E9265C46F4B4DDA11F940"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A", "50ABF5706A150990A08B2C5EA40FA0E585554732"},
        {std::string(55, 'x'), "04364420E25C512FD958A70738AA8F72", "CEF734BA81A024479E09EB5A75B6DDAE62E6ABF1"},
        {std::string(56, 'x'), "668A72D5BA17F08E62DABCAFAD6DB14B", "901305367C259952F4E7AF8323F480D59F81335B"},
        {std::string(63, 'x'), "7DC2CA208106A2F703567BDFF99D8981", "0DDC4E0CCCD9A12850DEB5ABB0853A4425559FEC"},
        {std::string(64, 'x'), "C1BB4F81D892B2D57947682AEB252456", "BB2FA3EE7AFB9F54C6DFB5D021F14B1FFE40C163"},
        {million, "7707D6AE4E027C70EEA2A935C2296F21", "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const Case& c : cases) {
        const FileDigests digests = DigestsOf(BytesOf(c.message));
        const std::string shown = c.message.substr(0, 20) + " (" + std::to_string(c.message.size()) + ")";
        EXPECT_EQ(digests.md5, c.md5) << shown;
        EXPECT_EQ(digests.sha1, c.sha1) << shown;
    }
}

TEST(Digests, GiveTheCrc32AsEightDigits) {
    EXPECT_EQ(DigestsOf(BytesOf("123456789")).crc32, "CBF43926");
    EXPECT_EQ(DigestsOf(BytesOf("")).crc32, "00000000");
}

}  // namespace
