/*
 * Tests the answer-form rules without a database: where option letters go in a three-column grid,
 * how a chosen item maps to a stored letter and back, which controls and messages a question type
 * and option count bring, and how the temporary question and answer document files are named and
 * protected. Each test builds its values directly and compares them with expected strings or
 * arrays.
 */
#include "exams/AnswerForms.h"
#include "exams/ExamScratchFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvo::exams;
using Variant = OptionOrder::Variant;

namespace {

TEST(OptionOrder, FillsThreeColumnsSoThatLettersReadRowByRow)
{
    // items gives letters in item order, filling columns of at most two rows, so the grid reads
    // alphabetically row by row.
    EXPECT_EQ(OptionOrder::items(2), QStringLiteral("AB"));
    EXPECT_EQ(OptionOrder::items(3), QStringLiteral("ABC"));
    // Two columns of two: item 0 A, item 1 C, item 2 B, item 3 D, so the rows read A B and C D.
    EXPECT_EQ(OptionOrder::items(4), QStringLiteral("ACBD"));
    // Three columns: A over D, B over E, C alone; the rows read A B C and D E.
    EXPECT_EQ(OptionOrder::items(5), QStringLiteral("ADBEC"));
    EXPECT_EQ(OptionOrder::items(6), QStringLiteral("ADBECF"));
    // Counts outside the grid's range give no items; 1 and 7 both give an empty string.
    EXPECT_TRUE(OptionOrder::items(1).isEmpty());
    EXPECT_TRUE(OptionOrder::items(7).isEmpty());
    // Offline single choice has no two-option row.
    EXPECT_TRUE(OptionOrder::items(2, Variant::Offline).isEmpty());
    // From three options up, offline lays them out as online does.
    EXPECT_EQ(OptionOrder::items(5, Variant::Offline), QStringLiteral("ADBEC"));
}

TEST(AnswerForms, ChoosingItemCOfFourOptionsStoresFinishCWhateverItsIndex)
{
    // The target is answer row 11, question 22, type 2 (single choice).
    const AnswerForms::Target target{11, 22, 2};
    // Four options show A B on the first row and C D on the second: "C" is item 1.
    const CandidateAnswer c = AnswerForms::singleChoice(target, 4, 1);
    // Item 1 of four is C, so only index 2 of the six letters is set.
    EXPECT_EQ(c.chosen, (std::array<bool, 6>{false, false, true, false, false, false}));
    EXPECT_EQ(c.answerRowId, 11);
    EXPECT_EQ(c.questionId, 22);

    // And back: the stored letter selects its item; with several true letters the last one wins.
    StoredAnswer stored;
    stored.letters[2] = true;
    // Stored C maps back to item 1 in the ACBD order.
    EXPECT_EQ(AnswerForms::singleChoiceItem(stored, 4), 1);
    stored.letters[3] = true;
    // With C and D both set, D, the later letter, wins and is item 3.
    EXPECT_EQ(AnswerForms::singleChoiceItem(stored, 4), 3);
    // No stored letter gives -1, the value for no item.
    EXPECT_EQ(AnswerForms::singleChoiceItem(StoredAnswer{}, 4), -1);

    // No choice, or an item the option count does not have, chooses nothing.
    EXPECT_EQ(AnswerForms::singleChoice(target, 4, -1).chosen, (std::array<bool, 6>{}));
    // An unknown option count has no grid, so even item 0 chooses nothing.
    EXPECT_EQ(AnswerForms::singleChoice(target, std::nullopt, 0).chosen, (std::array<bool, 6>{}));
}

TEST(AnswerForms, TrueFalseItemsAndTheAnsweredRuleOfTheQuestionList)
{
    const AnswerForms::Target target{1, 2, 1};
    // Item 0 is "true" and item 1 is "false"; -1 leaves the value empty.
    EXPECT_EQ(AnswerForms::trueFalse(target, 0).trueFalse, std::optional<bool>(true));
    EXPECT_EQ(AnswerForms::trueFalse(target, 1).trueFalse, std::optional<bool>(false));
    const CandidateAnswer none = AnswerForms::trueFalse(target, -1);
    EXPECT_FALSE(none.trueFalse.has_value());

    // A true/false question left without a choice is drawn as unanswered; a "false" answer counts.
    EXPECT_FALSE(AnswerForms::countsAsAnswered(1, AnswerForms::stored(none)));
    // A "false" answer counts as answered; only the absence of a value does not.
    EXPECT_TRUE(AnswerForms::countsAsAnswered(1, AnswerForms::stored(AnswerForms::trueFalse(target, 1))));
    // Stored false maps back to item 1.
    EXPECT_EQ(AnswerForms::trueFalseItem(AnswerForms::stored(AnswerForms::trueFalse(target, 1))), 1);

    StoredAnswer choice;
    // A choice question with no letters set is unanswered.
    EXPECT_FALSE(AnswerForms::countsAsAnswered(3, choice));
    choice.letters[4] = false;
    // A letter stored as false still leaves the question unanswered.
    EXPECT_FALSE(AnswerForms::countsAsAnswered(3, choice));
    choice.letters[5] = true;
    // One true letter is enough to count as answered.
    EXPECT_TRUE(AnswerForms::countsAsAnswered(3, choice));
    // Written answers keep the list's default look.
    StoredAnswer written;
    written.hasDocument = true;
    // Type 4 counts as unanswered even with a document.
    EXPECT_FALSE(AnswerForms::countsAsAnswered(4, written));
}

TEST(AnswerControls, OptionCountsDecideWhatCanBeAnswered)
{
    // One row of the table: the question's type, option count and variant, and the controls,
    // messages, single-choice items and box count expected for them.
    struct Case
    {
        int type;
        std::optional<int> count;
        Variant variant;
        AnswerControls::Group group;
        bool enabled;
        QStringList messages;
        QString items;
        int boxes;
    };
    // The three refusal texts that forQuestion can return; a refused case lists exactly the texts
    // it expects, in order.
    const QString wrongSingle = QStringLiteral("读入错误答案选项个数参数。");
    const QString outOfRange = QStringLiteral("答案选项小于3个或超过6个。");
    const QString wrongMultiple = QStringLiteral("读入错误答案选项数目。");
    using G = AnswerControls::Group;
    // Type 9, an unknown type, falls into the Written group; a missing or too-small single-choice
    // count brings both messages, and 7 brings only the range message.
    const QList<Case> cases = {
        {1, std::nullopt, Variant::Online, G::TrueFalse, true, {}, {}, 0},
        {2, 4, Variant::Online, G::SingleChoice, true, {}, QStringLiteral("ACBD"), 0},
        {2, 2, Variant::Online, G::SingleChoice, true, {}, QStringLiteral("AB"), 0},
        {2, std::nullopt, Variant::Online, G::SingleChoice, false, {wrongSingle, outOfRange}, {}, 0},
        {2, 1, Variant::Online, G::SingleChoice, false, {wrongSingle, outOfRange}, {}, 0},
        {2, 7, Variant::Online, G::SingleChoice, false, {outOfRange}, {}, 0},
        // A two-option single choice cannot be answered offline.
        {2, 2, Variant::Offline, G::SingleChoice, false, {wrongSingle, outOfRange}, {}, 0},
        {2, 3, Variant::Offline, G::SingleChoice, true, {}, QStringLiteral("ABC"), 0},
        // Multiple choice with 3 options: only A, B and C can be ticked.
        {3, 3, Variant::Online, G::MultipleChoice, true, {}, {}, 3},
        {3, 5, Variant::Online, G::MultipleChoice, true, {}, {}, 5},
        {3, 2, Variant::Online, G::MultipleChoice, false, {wrongMultiple}, {}, 3},
        {3, std::nullopt, Variant::Offline, G::MultipleChoice, false, {wrongMultiple}, {}, 3},
        {4, std::nullopt, Variant::Online, G::Written, true, {}, {}, 0},
        {9, 4, Variant::Online, G::Written, true, {}, {}, 0},
    };
    // The table runs case by case, so one wrong case does not hide the others.
    for (const Case& c : cases) {
        // A missing count is shown as -1 in the trace.
        SCOPED_TRACE(testing::Message() << "type " << c.type << " count " << c.count.value_or(-1));
        const AnswerControls a = AnswerControls::forQuestion(c.type, c.count, c.variant);
        EXPECT_EQ(a.group, c.group);
        EXPECT_EQ(a.enabled, c.enabled);
        EXPECT_EQ(a.messages, c.messages);
        EXPECT_EQ(a.singleChoiceItems, c.items);
        // Box counts are compared only for multiple choice; an invalid count still gives 3 boxes.
        if (c.group == G::MultipleChoice) {
            EXPECT_EQ(a.multipleChoiceBoxes, c.boxes);
        }
    }
}

TEST(ExamScratchFiles, TwoWkNamesInThePrivateFolderWrittenForTheOwnerOnly)
{
    QTemporaryDir dir;
    // The names are made in a temporary folder that is removed with the test.
    const ExamScratchFiles files = ExamScratchFiles::make(dir.path());
    ASSERT_TRUE(files.isValid());
    EXPECT_NE(files.questionFile, files.answerFile);
    for (const QString& f : {files.questionFile, files.answerFile}) {
        const QFileInfo info(f);
        EXPECT_EQ(info.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith(QLatin1String("WK_"))) << info.fileName().toStdString();
        EXPECT_TRUE(info.fileName().endsWith(QLatin1String(".DOC")));
        EXPECT_FALSE(info.exists()); // only the name is taken
    }
    // Resetting writes a non-empty answer file.
    ASSERT_TRUE(files.resetAnswerFile());
    const QFileInfo answer(files.answerFile);
    EXPECT_GT(answer.size(), 0);
    // Neither group nor others may read the answer file.
    EXPECT_EQ(answer.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(ExamScratchFiles::writePrivate(files.questionFile, "abc"));
    // remove deletes both files.
    files.remove();
    EXPECT_FALSE(QFileInfo::exists(files.questionFile));
    EXPECT_FALSE(QFileInfo::exists(files.answerFile));
}

} // namespace
