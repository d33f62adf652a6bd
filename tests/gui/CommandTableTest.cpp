#include "view/CommandTable.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::map<QKeySequence, int> KeyMap()
{
    std::map<QKeySequence, int> keys;
    for (const CommandInfo& info : CommandTable()) {
        for (const QString& key : Text(info.keys).split(';', Qt::SkipEmptyParts))
            keys.emplace(QKeySequence::fromString(key, QKeySequence::PortableText), info.id);
    }
    return keys;
}

TEST(CommandTable, HoldsEveryCommandOnceInNumberOrder)
{
    const auto table = CommandTable();
    ASSERT_EQ(table.size(), 193u);
    std::set<int> numbers;
    for (const CommandInfo& info : table) {
        EXPECT_TRUE(numbers.insert(info.id).second) << info.id;
        EXPECT_EQ(FindCommand(info.id), &info);
        // A command without a menu item is reached by a key.
        if (info.menus == 0) {
            EXPECT_FALSE(info.keys.empty()) << info.id;
        } else {
            EXPECT_FALSE(info.menuText.empty()) << info.id;
        }
    }
    EXPECT_EQ(*numbers.begin(), 102);
    EXPECT_EQ(*numbers.rbegin(), 59393);
    EXPECT_EQ(FindCommand(32786), nullptr);
    EXPECT_EQ(FindCommand(0), nullptr);
}

TEST(CommandTable, EveryKeyParsesAndBelongsToExactlyOneCommand)
{
    int count = 0;
    std::map<QKeySequence, int> seen;
    for (const CommandInfo& info : CommandTable()) {
        for (const QString& key : Text(info.keys).split(';', Qt::SkipEmptyParts)) {
            const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
            ASSERT_EQ(sequence.count(), 1) << key.toStdString();
            EXPECT_NE(sequence[0].key(), Qt::Key_unknown) << key.toStdString();
            const auto [it, inserted] = seen.emplace(sequence, info.id);
            EXPECT_TRUE(inserted) << key.toStdString() << " on " << info.id << " and " << it->second;
            ++count;
        }
    }
    EXPECT_EQ(count, 93);
}

TEST(CommandTable, KeysThatDifferFromTheirMenuHintsFollowTheTable)
{
    struct Case {
        QKeySequence key;
        int command;
    };
    const Case cases[] = {
        {QKeySequence(Qt::Key_Return), 57651},                         // Tile, not three sections
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Enter), 57651},
        {QKeySequence(Qt::Key_PageDown), 32878},                       // menu hint says Shift+PgUp
        {QKeySequence(Qt::SHIFT | Qt::Key_PageUp), 32879},             // menu hint says PgDn
        {QKeySequence(Qt::SHIFT | Qt::Key_PageDown), 32880},
        {QKeySequence(Qt::Key_PageUp), 32877},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Period), 32788},
        {QKeySequence(Qt::SHIFT | Qt::Key_Pause), 32849},
        {QKeySequence(Qt::SHIFT | Qt::Key_7), 32849},
        {QKeySequence(Qt::Key_Question), 32842},
        {QKeySequence(Qt::Key_NumberSign), 32882},
        {QKeySequence(Qt::Key_0), 32862},
        {QKeySequence(Qt::SHIFT | Qt::Key_0), 32852},
        {QKeySequence(Qt::CTRL | Qt::Key_A), 32969},
        {QKeySequence(Qt::Key_A), 32781},
        {QKeySequence(Qt::SHIFT | Qt::Key_L), 32898},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), 32819},
        {QKeySequence(Qt::SHIFT | Qt::Key_F11), 32830},
        {QKeySequence(Qt::Key_Escape), 32959},
        {QKeySequence(Qt::SHIFT | Qt::Key_S), 57604},
    };
    const std::map<QKeySequence, int> keys = KeyMap();
    for (const Case& c : cases) {
        const auto it = keys.find(c.key);
        ASSERT_NE(it, keys.end()) << c.key.toString().toStdString();
        EXPECT_EQ(it->second, c.command) << c.key.toString().toStdString();
    }
    // Plain Enter of the keypad alone and Shift+Enter are not keys of the table.
    EXPECT_EQ(keys.count(QKeySequence(Qt::SHIFT | Qt::Key_Return)), 0u);
}

TEST(CommandTable, CommandsReachedWithoutProjectWindowAreTheFramesOwn)
{
    std::set<int> frameToo;
    for (const CommandInfo& info : CommandTable()) {
        if (info.frameWithoutProject)
            frameToo.insert(info.id);
    }
    EXPECT_EQ(frameToo, (std::set<int>{32897, 32898, 32899, 32923, 32924, 57669}));
    const CommandTarget frame(HandlerClass::MainFrame);
    for (const int id : {32897, 32903, 32909, 32923, 32974, 57669})
        EXPECT_TRUE(frame.HasHandler(id)) << id;
    EXPECT_FALSE(frame.HasHandler(32781));
    EXPECT_FALSE(frame.IsImplemented(32909));
}

} // namespace
