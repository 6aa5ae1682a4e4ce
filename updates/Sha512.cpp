#include "Sha512.h"

#include <openssl/evp.h>

namespace zolva
{

struct Sha512::Context
{
    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> digest { EVP_MD_CTX_new(), &EVP_MD_CTX_free };
};

Sha512::Sha512() : context (std::make_unique<Context>())
{
    EVP_DigestInit_ex (context->digest.get(), EVP_sha512(), nullptr);
}

Sha512::~Sha512() = default;

void Sha512::update (const void* data, std::size_t size)
{
    if (size > 0)
        EVP_DigestUpdate (context->digest.get(), data, size);
}

juce::String Sha512::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex (context->digest.get(), digest, &length);
    return juce::String::toHexString (digest, static_cast<int> (length), 0);
}

juce::String sha512Hex (const void* data, std::size_t size)
{
    Sha512 sha;
    sha.update (data, size);
    return sha.finishHex();
}

juce::String sha512HexOfFile (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    Sha512 sha;
    juce::HeapBlock<char> chunk (65536);

    for (;;)
    {
        const auto bytes = in.read (chunk.get(), 65536);

        if (in.getStatus().failed())
            return {};

        if (bytes <= 0)
            break;

        sha.update (chunk.get(), static_cast<std::size_t> (bytes));
    }

    return sha.finishHex();
}

} // namespace zolva
