#include "Sha512.h"

#include <openssl/sha.h>

namespace zolva
{

juce::String sha512Hex (const void* data, std::size_t size)
{
    unsigned char digest[SHA512_DIGEST_LENGTH];
    static const unsigned char empty = 0;
    SHA512 (size > 0 ? static_cast<const unsigned char*> (data) : &empty, size, digest);
    return juce::String::toHexString (digest, SHA512_DIGEST_LENGTH, 0);
}

} // namespace zolva
