/*
 * Builds a column of input fields from a list of credits and copies the typed text back into those
 * credits on request. Setting new credits discards the old inputs and lays out fresh ones; the
 * input at an index belongs to the credit at the same index, and reading back relies on that. The
 * credits are shared objects, so whoever else holds them sees the typed values too.
 */
#include "CreditsView.h"

#include "Fonts.h"
#include "InputView.h"
#include "TextFieldGeometry.h"

#include "Theme.h"
#include "model/Credit.h"

#include <QCoreApplication>
#include <QLabel>

CreditsView::CreditsView(QWidget *parent)
    : QWidget(parent)
{
    m_titleTextField = TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    m_titleTextField->setFont(Fonts::helveticaNeueBold(13));
    TextFieldGeometry::setTextColor(m_titleTextField, Theme::heading());
    m_titleTextField->setText(QCoreApplication::translate("CreditsView", "Credits"));
    m_titleTextField->setGeometry(0, 0, InputView::kSize.width(), 20);

    m_placeholderTextField = TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignTop);
    m_placeholderTextField->setFont(Fonts::helveticaNeue(12));
    m_placeholderTextField->setWordWrap(true);
    TextFieldGeometry::setTextColor(m_placeholderTextField, Theme::muted());
    m_placeholderTextField->setText(
        QCoreApplication::translate("CreditsView", "Choose a category to fill in its credits."));
    m_placeholderTextField->setGeometry(0, 20 + kPlaceholderGap, InputView::kSize.width(), 16);
    // This comes last because setCredits() uses both labels.
    clearView();
}

CreditsView::~CreditsView() = default;

void CreditsView::removeInputs()
{
    for (InputView *input : std::as_const(m_creditInputViews)) {
        // deleteLater() destroys the input only once control is back in the event loop, so it is
        // hidden first; otherwise old and new inputs could show together. It also lets an input
        // that is still handling an event finish.
        input->hide();
        input->deleteLater();
    }
    m_creditInputViews.clear();
}

void CreditsView::setCredits(const std::optional<QList<CreditPtr>> &credits)
{
    m_credits = credits;
    removeInputs();
    const int heading = m_titleTextField->height();
    // Three credits give 20 + 46 * 3 = 158; no category gives 20 + 16 + 14 = 50.
    const int height = credits ? heading + kInputSpacing * int(credits->size())
                               : heading + m_placeholderTextField->height() + kPlaceholderGap;
    resize(width(), height); // the top edge stays
    m_titleTextField->move(0, 0);
    if (!credits) {
        m_placeholderTextField->move(0, heading + kPlaceholderGap);
        m_placeholderTextField->show();
        return;
    }
    if (credits->isEmpty())
        return;
    m_placeholderTextField->hide();
    QWidget *previous = nullptr;
    for (qsizetype i = 0; i < credits->size(); ++i) {
        auto *input = new InputView(this);
        input->resize(InputView::kSize);
        // Each input's bottom edge lies 46 lower than the one before, the first 46 below the
        // heading's bottom.
        const int bottom = heading + kInputSpacing * int(i + 1);
        // With inputs 32 high, the first has its bottom at 20 + 46 = 66 and its top at 34, the
        // second its top at 80.
        input->move(0, bottom - InputView::kSize.height());
        // A null credit still gets an input, without a placeholder, so that the indexes keep
        // matching.
        input->setPlaceholder(credits->at(i) ? credits->at(i)->name() : QString());
        // A child created after its parent became visible stays hidden until it is shown.
        input->show();
        if (previous)
            setTabOrder(previous, input);
        previous = input;
        m_creditInputViews.append(input);
    }
}

QList<CreditPtr> CreditsView::creditsWithValues() const
{
    if (!m_credits)
        return {};
    // This copies the list but not the credits: the values below are written into the same objects
    // that were passed to setCredits().
    const QList<CreditPtr> credits = *m_credits;
    for (qsizetype i = 0; i < credits.size() && i < m_creditInputViews.size(); ++i) {
        if (credits.at(i))
            credits.at(i)->setStringValue(m_creditInputViews.at(i)->stringValue());
    }
    return credits;
}

void CreditsView::clearView()
{
    setCredits(std::nullopt);
}
