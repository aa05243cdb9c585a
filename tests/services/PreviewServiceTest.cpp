#include "ServicesFixture.h"

#include <nq/services/PreviewService.h>

#include <sys/stat.h>

using nq::services::PreviewService;

class PreviewServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        preview = std::make_unique<PreviewService> (*context);
    }
    void TearDown() override
    {
        preview.reset();
        ServicesTest::TearDown();
    }

    std::unique_ptr<PreviewService> preview;
};

TEST_F (PreviewServiceTest, FilesAreMeasuredStartedStoppedAndReplaced)
{
    const auto first = folder / "first.wav";
    const auto second = folder / "second.wav";
    nq::test::writeWav (first, 2.0, 48000.0); // 96000 samples
    nq::test::writeWav (second, 1.0, 44100.0);
    EXPECT_DOUBLE_EQ (preview->getFileLengthSeconds (first), 2.0);
    EXPECT_EQ (preview->getLengthSeconds(), 0.0) << "nothing played yet";

    ASSERT_TRUE (preview->play (first, -1.0));
    EXPECT_EQ (preview->getCurrentFile(), first);
    EXPECT_TRUE (preview->isPlaying());
    EXPECT_LT (preview->getPositionSeconds(), 0.5) << "a start before 0 starts at 0";
    EXPECT_DOUBLE_EQ (preview->getLengthSeconds(), 2.0);

    const auto text = folder / "notes.wav";
    text.replaceWithText ("no audio in here");
    auto refused = preview->play (text, 0.0);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, nq::core::ErrorCode::unsupportedContent);
    EXPECT_EQ (nq::test::messageOf (refused), "Could not read the file: " + text.getFullPathName());
    EXPECT_TRUE (preview->isPlaying()) << "a running preview is left alone";
    EXPECT_EQ (preview->getCurrentFile(), first);
    EXPECT_EQ (preview->getFileLengthSeconds (text), 0.0);

    ASSERT_TRUE (preview->play (second, 0.5));
    EXPECT_EQ (preview->getCurrentFile(), second);
    EXPECT_NEAR (preview->getPositionSeconds(), 0.5, 0.1);
    EXPECT_DOUBLE_EQ (preview->getLengthSeconds(), 1.0);

    preview->stop();
    EXPECT_FALSE (preview->isPlaying());
    EXPECT_EQ (preview->getPositionSeconds(), 0.0);
    EXPECT_EQ (preview->getCurrentFile(), second);
}

TEST_F (PreviewServiceTest, AFifoNamedLikeAudioIsRefusedWithoutBlocking)
{
    const auto fifo = folder / "pipe.wav";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (nq::test::messageOf (preview->play (fifo, 0.0)), "Could not read the file: " + fifo.getFullPathName());
    EXPECT_EQ (preview->getFileLengthSeconds (fifo), 0.0);
    EXPECT_EQ (preview->getFileLengthSeconds (folder / "missing.wav"), 0.0);
}
