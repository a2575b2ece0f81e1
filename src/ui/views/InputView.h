#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class RoundedView;

// One credit field: a RoundedView (type 0) that fills the view and a borderless text field
// at (13, 6), 276 x 20 in a 302 x 32 view, growing with the view. The placeholder is the grey
// text shown while the field is empty.
class InputView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{302, 32};

    explicit InputView(QWidget *parent = nullptr);
    ~InputView() override;

    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    QString stringValue() const;
    void setStringValue(const QString &value);

    RoundedView *backgroundView() const { return m_backgroundView; }
    QLineEdit *textField() const { return m_textField; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeParts();

    RoundedView *m_backgroundView = nullptr;
    QLineEdit *m_textField = nullptr;
};
