#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <memory>

// What the probe learned about a media file and what its encode made of it. Shared by
// reference between the file list, the pipeline and the encoder.
class VideoDetail final
{
public:
    VideoDetail() = default;
    Q_DISABLE_COPY_MOVE(VideoDetail)

    // Container duration in milliseconds, rounded to hundredths of a second.
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }

    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }

    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }

    // Output frame width chosen for the file; 0 means "do not encode".
    int widthToEncode() const { return m_widthToEncode; }
    void setWidthToEncode(int widthToEncode) { m_widthToEncode = widthToEncode; }

    // Bits per second of the source's video stream, 0 when unknown.
    int originalBitrate() const { return m_originalBitrate; }
    void setOriginalBitrate(int originalBitrate) { m_originalBitrate = originalBitrate; }

    // Encoder rate limits in the encoder's own text form ("1500k"); never parsed.
    QString minBitrate() const { return m_minBitrate; }
    void setMinBitrate(const QString &minBitrate) { m_minBitrate = minBitrate; }

    QString maxBitrate() const { return m_maxBitrate; }
    void setMaxBitrate(const QString &maxBitrate) { m_maxBitrate = maxBitrate; }

    bool doNotEncode() const { return m_doNotEncode; }
    void setDoNotEncode(bool doNotEncode) { m_doNotEncode = doNotEncode; }

    QUrl encodedVideoUrl() const { return m_encodedVideoUrl; }
    void setEncodedVideoUrl(const QUrl &encodedVideoUrl) { m_encodedVideoUrl = encodedVideoUrl; }

    double encodedSize() const { return m_encodedSize; }
    void setEncodedSize(double encodedSize) { m_encodedSize = encodedSize; }

    bool encodeSuccess() const { return m_encodeSuccess; }
    void setEncodeSuccess(bool encodeSuccess) { m_encodeSuccess = encodeSuccess; }

    bool preserveOriginal() const { return m_preserveOriginal; }
    void setPreserveOriginal(bool preserveOriginal) { m_preserveOriginal = preserveOriginal; }

    // The source's colour description as the probe reported it; null when not reported.
    QString colorRange() const { return m_colorRange; }
    void setColorRange(const QString &colorRange) { m_colorRange = colorRange; }

    QString colorSpace() const { return m_colorSpace; }
    void setColorSpace(const QString &colorSpace) { m_colorSpace = colorSpace; }

    QString colorTransfer() const { return m_colorTransfer; }
    void setColorTransfer(const QString &colorTransfer) { m_colorTransfer = colorTransfer; }

    QString colorPrimaries() const { return m_colorPrimaries; }
    void setColorPrimaries(const QString &colorPrimaries) { m_colorPrimaries = colorPrimaries; }

private:
    double m_duration = 0;
    double m_width = 0;
    double m_height = 0;
    int m_widthToEncode = 0;
    int m_originalBitrate = 0;
    QString m_minBitrate;
    QString m_maxBitrate;
    bool m_doNotEncode = false;
    QUrl m_encodedVideoUrl;
    double m_encodedSize = 0;
    bool m_encodeSuccess = false;
    bool m_preserveOriginal = false;
    QString m_colorRange;
    QString m_colorSpace;
    QString m_colorTransfer;
    QString m_colorPrimaries;
};

using VideoDetailPtr = std::shared_ptr<VideoDetail>;
Q_DECLARE_METATYPE(VideoDetailPtr)
