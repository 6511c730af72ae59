// Parses arbitrary bytes as a settings store file; whatever parses must write out and parse
// back to the same file.
#include "settings/registry_store.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<CRegistryStore> store = CRegistryStore::FromText(bytes);
    if (!store)
        return 0;
    const QByteArray text = store->ToText();
    const std::optional<CRegistryStore> again = CRegistryStore::FromText(text);
    if (!again || again->ToText() != text)
        std::abort();
    for (const RegistryKey& key : store->Keys()) {
        if (!again->KeyExists(key.path))
            std::abort();
        for (const RegistryValue& value : key.values) {
            const RegistryValue* found = again->FindValue(key.path, value.name);
            if (found == nullptr || found->data != value.data || found->type != value.type)
                std::abort();
        }
    }
    return 0;
}
