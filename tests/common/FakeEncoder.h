#pragma once

#include "encoding/EncoderDelegate.h"
#include "encoding/EncoderInterface.h"

#include <QList>

// An encoder that records what it is asked and reports only when the test says so, through
// delegate().
class FakeEncoder final : public EncoderInterface
{
public:
    void setDelegate(EncoderDelegate *delegate) override { m_delegate = delegate; }
    EncoderDelegate *delegate() const override { return m_delegate; }

    void loadVideoDetailsForFileInBackground(const FilePtr &file) override
    {
        backgroundProbes.append(file);
    }
    void encodeFiles(const QList<FilePtr> &files) override { encodeRuns.append(files); }
    void encodeFile(const FilePtr &file) override { encodedOne.append(file); }
    void stopEncoding() override { ++stopRequests; }

    QList<FilePtr> backgroundProbes;
    QList<QList<FilePtr>> encodeRuns;
    QList<FilePtr> encodedOne;
    int stopRequests = 0;

private:
    EncoderDelegate *m_delegate = nullptr;
};
