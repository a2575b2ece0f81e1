#pragma once

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class Credit;
class InputView;
class QLabel;
using CreditPtr = std::shared_ptr<Credit>;

// The credits editor of the media library form: a heading, then one InputView per credit of
// the chosen category (302 x 32, 46 apart), or a placeholder text while no category is
// chosen. The editor resizes itself to its contents, keeping its top edge.
class CreditsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kInputSpacing = 46;
    static constexpr int kPlaceholderGap = 14;

    explicit CreditsView(QWidget *parent = nullptr);
    ~CreditsView() override;

    // The credits shown, or none (no category chosen).
    std::optional<QList<CreditPtr>> credits() const { return m_credits; }
    // Rebuilds the inputs: one per credit, or the placeholder for none. An empty list shows
    // no inputs and leaves the placeholder as it was.
    void setCredits(const std::optional<QList<CreditPtr>> &credits);
    // The credits, each with the text typed into its input (not trimmed) as its stringValue.
    QList<CreditPtr> creditsWithValues() const;
    // Drops the credits and shows the placeholder.
    void clearView();

    QList<InputView *> creditInputViews() const { return m_creditInputViews; }
    QLabel *titleTextField() const { return m_titleTextField; }
    QLabel *placeholderTextField() const { return m_placeholderTextField; }

private:
    void removeInputs();

    std::optional<QList<CreditPtr>> m_credits;
    QList<InputView *> m_creditInputViews;
    QLabel *m_titleTextField = nullptr;
    QLabel *m_placeholderTextField = nullptr;
};
