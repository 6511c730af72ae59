/*
 * Tests CRegistryStore, an in-memory tree of keys that hold named, typed byte values, together
 * with its text form. ToText writes one section per key and one line per value, and FromText
 * either parses that text back or rejects the whole input. A value can only be set under an
 * existing key. Key and value names match without regard to case and keep the first spelling seen,
 * and a repeated value keeps its first position but takes the last data. The last test builds a
 * large store to check lookups and deletion across many keys and values.
 */
#include "settings/registry_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Compares keys in order, then each value's name, type and bytes. ASSERT on the sizes returns from
// the helper before it could index past the shorter list.
void ExpectSameStore(const CRegistryStore& a, const CRegistryStore& b)
{
    ASSERT_EQ(a.Keys().size(), b.Keys().size());
    for (size_t k = 0; k < a.Keys().size(); ++k) {
        const RegistryKey& ka = a.Keys()[k];
        const RegistryKey& kb = b.Keys()[k];
        EXPECT_EQ(ka.path, kb.path);
        ASSERT_EQ(ka.values.size(), kb.values.size());
        for (size_t v = 0; v < ka.values.size(); ++v) {
            EXPECT_EQ(ka.values[v].name, kb.values[v].name);
            EXPECT_EQ(ka.values[v].type, kb.values[v].type);
            EXPECT_EQ(ka.values[v].data, kb.values[v].data);
        }
    }
}

TEST(RegistryStore, EveryValueSurvivesTheFileExactly)
{
    CRegistryStore store;
    const QString key = QStringLiteral("SOFTWARE\\Brevantix\\odd");
    // Keys must exist before SetValue succeeds; the empty key must still survive the round trip.
    ASSERT_TRUE(store.CreateKey(key));
    ASSERT_TRUE(store.CreateKey(QStringLiteral("SOFTWARE\\Brevantix\\empty")));
    struct Case {
        QString name;
        uint32_t type;
        QByteArray data;
        // One value to store, with the exact line expected in the text.
        const char* line; // the line written, or nullptr when only the round trip counts
    };
    // A name that starts with an unpaired high surrogate, used to check that names which are not
    // valid UTF-16 are escaped.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    const Case cases[] = {
        {QStringLiteral("d"), kRegDword, QByteArray("\x78\x56\x34\x12", 4), "\"d\"=dword:12345678"},
        {QStringLiteral("short dword"), kRegDword, QByteArray("\1\2", 2),
         "\"short dword\"=hex(4):01,02"},
        {QStringLiteral("sz"), kRegSz, QByteArray("m\0m\0\0\0", 6), "\"sz\"=sz(6):\"mm\""},
        {QStringLiteral("padded"), kRegSz, QByteArray("c\0m\0\0\0\0\0\0\0\0\0", 12),
         "\"padded\"=sz(12):\"cm\""},
        {QStringLiteral("unterminated"), kRegSz, QByteArray("a\0b\0", 4),
         "\"unterminated\"=sz(4):\"ab\""},
        {QStringLiteral("odd size"), kRegSz, QByteArray("a\0\0", 3), "\"odd size\"=sz(3):\"a\""},
        {QStringLiteral("dirty tail"), kRegSz, QByteArray("a\0\0\0h\0", 6),
         "\"dirty tail\"=hex(1):61,00,00,00,68,00"},
        {QStringLiteral("escapes \"\\"), kRegSz, QByteArray("\"\0\\\0\n\0\0\0", 8),
         "\"escapes \\\"\\\\\"=sz(8):\"\\\"\\\\\\u000a\""},
        {QStringLiteral("lone surrogate"), kRegSz,
         QByteArray("\x00\xD8x\0\x3D\xD8\x00\xDE\0\0", 10), nullptr},
        {lone, kRegBinary, QByteArray(), "\"\\ud800x\"=hex(3):"},
        {QStringLiteral("ünïcödé\t"), kRegSz, QByteArray("\xE9\0\x20\x20\0\0", 6), nullptr},
        {QString(), 0x12345678, QByteArray(1, '\xFF'), "\"\"=hex(12345678):ff"},
    };
    // Every value goes under the one key, and any failure stops the test before the text checks.
    for (const Case& c : cases)
        ASSERT_TRUE(store.SetValue(key, c.name, c.type, c.data));

    const QByteArray text = store.ToText();
    for (const Case& c : cases) {
        if (c.line != nullptr) {
            // Each expected line must appear whole, including its newline, so a longer line with
            // the same start does not count.
            EXPECT_NE(text.indexOf(QByteArray(c.line) + '\n'), -1) << c.line;
        }
    }
    const std::optional<CRegistryStore> parsed = CRegistryStore::FromText(text);
    ASSERT_TRUE(parsed.has_value()) << text.constData();
    ExpectSameStore(*parsed, store);
    // Writing the parsed store again gives byte-identical text, so the text form is stable across
    // a round trip.
    EXPECT_EQ(parsed->ToText(), text);
}

TEST(RegistryStore, ReadsHandEditedFilesLeniently)
{
    // The text contains a BOM, a comment, spaces around the section, a lowercase hive name, a
    // blank line, a leading tab, mixed CRLF and LF endings, and no final newline.
    const QByteArray text = "\xEF\xBB\xBF; comment\r\n"
                            "  [hkey_current_user\\Software\\Brevantix\\Font]  \r\n"
                            "\r\n"
                            "\t\"LineColor\"=dword:0000FF00\r\n"
                            "\"linecolor\"=dword:000000ff\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\font]\n"
                            "\"fontsize\"=dword:00000018";
    const std::optional<CRegistryStore> store = CRegistryStore::FromText(text);
    ASSERT_TRUE(store.has_value());
    ASSERT_EQ(store->Keys().size(), 1u); // the same key twice is one key
    const RegistryValue* color =
        store->FindValue(QStringLiteral("SOFTWARE\\BREVANTIX\\FONT"), QStringLiteral("LINECOLOR"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->name, QStringLiteral("LineColor")); // first spelling, last data
    // The second line's dword:000000ff is stored little-endian as FF 00 00 00 and replaces the
    // first line's data.
    EXPECT_EQ(color->data, QByteArray("\xFF\0\0\0", 4));
    EXPECT_NE(store->FindValue(QStringLiteral("SOFTWARE\\Brevantix\\font"), QStringLiteral("fontsize")),
              nullptr);
    // Ancestors of a key exist even without a section of their own. Matching is by whole
    // components, so a partial component does not match.
    EXPECT_TRUE(store->KeyExists(QStringLiteral("software\\brevantix")));
    EXPECT_TRUE(store->KeyExists(QStringLiteral("SOFTWARE")));
    EXPECT_FALSE(store->KeyExists(QStringLiteral("SOFTWARE\\Brevan")));
    // A child of the deepest key does not exist.
    EXPECT_FALSE(store->KeyExists(QStringLiteral("SOFTWARE\\Brevantix\\font\\sub")));
}

TEST(RegistryStore, MalformedFilesAreRejectedWhole)
{
    // A single bad line in any of these texts makes FromText reject the whole text.
    const char* const cases[] = {
        "\"a\"=dword:00000001\n",                             // value before any key
        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n",                   // another hive
        "[HKEY_CURRENT_USER\\]\n",                            // empty key path
        "[HKEY_CURRENT_USER\\SOFTWARE\\\\x]\n",               // empty component
        "[HKEY_CURRENT_USER\\SOFTWARE\n",                     // unclosed section
        "[HKEY_CURRENT_USER\\S]\n\"a=dword:00000001\n",       // unterminated name
        "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:0000001\n",      // seven digits
        "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:000000001\n",    // nine digits
        "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:0000000g\n",     // not hexadecimal
        "[HKEY_CURRENT_USER\\S]\n\"a\"=sz(2):\"mm\"\n",       // size below the text
        "[HKEY_CURRENT_USER\\S]\n\"a\"=sz(99999999):\"\"\n",  // size over the limit
        "[HKEY_CURRENT_USER\\S]\n\"a\"=sz():\"\"\n",          // no size
        "[HKEY_CURRENT_USER\\S]\n\"a\"=sz(4):\"\\q\"\n",      // unknown escape
        "[HKEY_CURRENT_USER\\S]\n\"a\"=sz(4):\"\\u12\"\n",    // short \u escape
        "[HKEY_CURRENT_USER\\S]\n\"a\"=hex(3):1,02\n",        // one-digit byte
        "[HKEY_CURRENT_USER\\S]\n\"a\"=hex(3):01,,02\n",      // empty byte
        "[HKEY_CURRENT_USER\\S]\n\"a\"=hex(3):01,\n",         // trailing comma
        "[HKEY_CURRENT_USER\\S]\n\"a\"=hex():01\n",           // no type
        "[HKEY_CURRENT_USER\\S]\n\"a\"=string:x\n",           // unknown form
        "[HKEY_CURRENT_USER\\S]\n\"a\"=dword:00000001 x\n",   // trailing text
        "[HKEY_CURRENT_USER\\S]\nplain line\n",               // no quoted name
        "[HKEY_CURRENT_USER\\S]\n\"a\"=sz(2):\"\xFF\"\n",     // invalid UTF-8
    };
    for (const char* text : cases)
        EXPECT_FALSE(CRegistryStore::FromText(QByteArray(text)).has_value()) << text;
    // Empty input is a valid, empty store.
    EXPECT_TRUE(CRegistryStore::FromText(QByteArray()).has_value());
}

TEST(RegistryStore, ValuesNeedAnExistingKey)
{
    CRegistryStore store;
    // Fails because no key exists yet.
    EXPECT_FALSE(store.SetValue(QStringLiteral("SOFTWARE\\Brevantix"), QStringLiteral("a"),
                                kRegDword, QByteArray(4, '\0')));
    // A trailing separator leaves an empty component, and a name containing a newline is refused.
    EXPECT_FALSE(store.CreateKey(QStringLiteral("SOFTWARE\\")));
    EXPECT_FALSE(store.CreateKey(QStringLiteral("bad\nname")));
    ASSERT_TRUE(store.CreateKey(QStringLiteral("SOFTWARE\\Brevantix\\font")));
    // A parent that exists through its subkey takes values and becomes a section of its own.
    EXPECT_TRUE(store.SetValue(QStringLiteral("SOFTWARE\\Brevantix"), QStringLiteral("a"),
                               kRegDword, QByteArray(4, '\0')));
    // The list now holds both the created subkey and its parent.
    EXPECT_EQ(store.Keys().size(), 2u);
    // A value of kMaxRegistryValueBytes + 1 bytes is refused.
    EXPECT_FALSE(store.SetValue(QStringLiteral("SOFTWARE\\Brevantix"), QStringLiteral("big"),
                                kRegBinary, QByteArray(kMaxRegistryValueBytes + 1, 'x')));
    // Deleting the parent, spelled in another case, also removes its subkey.
    store.DeleteKey(QStringLiteral("software\\brevantix"));
    EXPECT_TRUE(store.Keys().empty());
}

TEST(RegistryStore, LargeStoresFindEveryValueWithoutRegardToCase)
{
    // Many values under one key and many keys: every lookup goes through the indexes, in any
    // case, including names outside ASCII and after keys were deleted.
    QByteArray text = "\xEF\xBB\xBF; grown store\n";
    // 20 keys times 2000 values makes 40000 lines. Each dword holds k*2000 + v, so every value is
    // distinct.
    constexpr int kKeys = 20;
    constexpr int kValues = 2000;
    for (int k = 0; k < kKeys; ++k) {
        text += "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\Gr\xC3\xBCppe" + QByteArray::number(k) +
                "]\n";
        for (int v = 0; v < kValues; ++v) {
            char line[64];
            // %08x gives exactly the eight digits that the parser requires.
            std::snprintf(line, sizeof line, "\"\xC3\x84rea%d\"=dword:%08x\n", v,
                          static_cast<unsigned>(k * kValues + v));
            text += line;
        }
    }
    // The same name again, in other letters' case: first place, last data.
    text += "[HKEY_CURRENT_USER\\software\\BREVANTIX\\GR\xC3\x9CPPE3]\n\"\xC3\xA4REA7\"=dword:ffffffff\n";
    std::optional<CRegistryStore> store = CRegistryStore::FromText(text);
    ASSERT_TRUE(store.has_value());
    ASSERT_EQ(store->Keys().size(), static_cast<size_t>(kKeys));
    for (int k = 0; k < kKeys; ++k) {
        const QString key = QStringLiteral("software\\brevantix\\GR\u00DCPPE%1").arg(k);
        // Key 3 still has 2000 values because its repeated name replaced the data in place.
        ASSERT_EQ(store->Keys()[k].values.size(), static_cast<size_t>(kValues));
        // Every 97th value is looked up, 21 per key from 0 to 1940, with the key path and value
        // name spelled in other cases.
        for (int v = 0; v < kValues; v += 97) {
            const RegistryValue* value =
                store->FindValue(key, QStringLiteral("\u00E4REA%1").arg(v));
            ASSERT_NE(value, nullptr) << k << ' ' << v;
            const uint32_t expected = k == 3 && v == 7 ? 0xFFFFFFFFu : uint32_t(k * kValues + v);
            uint32_t number = 0;
            std::memcpy(&number, value->data.constData(), 4);
            EXPECT_EQ(number, expected);
            EXPECT_EQ(value->name, QStringLiteral("\u00C4rea%1").arg(v));
        }
        // Index 2000 is one past the last value and must not be found.
        EXPECT_EQ(store->FindValue(key, QStringLiteral("\u00E4rea%1").arg(kValues)), nullptr);
    }
    // Key 3 in yet another spelling finds the data replaced by the repeated line.
    EXPECT_EQ(store->FindValue(QStringLiteral("SOFTWARE\\Brevantix\\Gr\u00FCppe3"),
                               QStringLiteral("\u00C4rea7"))->data,
              QByteArray(4, '\xFF'));

    // A byte order mark counts only at the start of the file.
    EXPECT_FALSE(CRegistryStore::FromText(text + "\xEF\xBB\xBF[HKEY_CURRENT_USER\\S]\n"));

    // Deleting keys keeps the others' lookups right.
    store->DeleteKey(QStringLiteral("SOFTWARE\\Brevantix\\GR\u00DCPPE1"));
    store->DeleteKey(QStringLiteral("SOFTWARE\\Brevantix\\Gr\u00FCppe1")); // nothing left to delete
    EXPECT_FALSE(store->KeyExists(QStringLiteral("SOFTWARE\\Brevantix\\Gr\u00FCppe1")));
    // Deleting the key ending in 1 must leave the one ending in 10, because matching is by whole
    // components.
    EXPECT_TRUE(store->KeyExists(QStringLiteral("SOFTWARE\\Brevantix\\Gr\u00FCppe10")));
    // The parent still exists while other subkeys remain.
    EXPECT_TRUE(store->KeyExists(QStringLiteral("Software\\Brevantix")));
    ASSERT_TRUE(store->SetValue(QStringLiteral("software\\brevantix\\gr\u00FCppe19"),
                                QStringLiteral("\u00C4REA5"), kRegDword, QByteArray(4, '\x01')));
    // Setting an existing name in another case replaces its data, so the count stays at 2000.
    EXPECT_EQ(store->Keys().back().values.size(), static_cast<size_t>(kValues));
    EXPECT_EQ(store->FindValue(QStringLiteral("SOFTWARE\\BREVANTIX\\GR\u00DCPPE19"),
                               QStringLiteral("\u00E4rea5"))->data,
              QByteArray(4, '\x01'));
    // Deleting the top component removes every key below it.
    store->DeleteKey(QStringLiteral("SOFTWARE"));
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_FALSE(store->KeyExists(QStringLiteral("SOFTWARE")));
}

} // namespace
