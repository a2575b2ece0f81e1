#include "MainWindow.h"

#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "upload/UploadBaseViewController.h"
#include "views/ImageView.h"
#include "views/Images.h"
#include "views/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The light desktop style, with the alerts' picture from our image set, which is drawn for
// high-density screens too. The style's own icons are read when first drawn: a menu bar asks
// for its overflow button's icon when it is made, and reading it would load every image
// plugin of the system before the first screen is drawn.
class LightStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon,
                       const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (icon == SP_MessageBoxWarning) {
            const QIcon warning = Images::icon(u"alert_warning.png"_s);
            if (!warning.isNull())
                return warning;
        }
        if (option)
            return QProxyStyle::standardIcon(icon, option, widget);
        return Images::lazyIcon([this, icon, asker = QPointer<const QWidget>(widget)] {
            return QProxyStyle::standardIcon(icon, nullptr, asker.data());
        });
    }
};

} // namespace

TitleBar::TitleBar(QWidget *parent)
    : QWidget(parent)
    , m_logo(new ImageView(this))
    , m_titleBarView(new QWidget(this))
{
    setFixedHeight(kHeight);
    m_logo->setImageName(u"Pavlex-titlebar-logo.png"_s);
    m_logo->resize(kLogoSize);
    // Added after the logo, so it lies above it; clearing it never takes the logo away.
    m_titleBarView->setAttribute(Qt::WA_TranslucentBackground);
    m_titleBarView->setAutoFillBackground(false);
    m_titleBarView->setObjectName(u"titleBarView"_s);
    m_titleBarView->raise();
}

QPoint TitleBar::logoPosition(QSize titleBarSize)
{
    // std::round rounds halves away from zero.
    return QPoint(int(std::round((titleBarSize.width() - kLogoSize.width()) / 2.0)),
                  int(std::round((titleBarSize.height() - kLogoSize.height()) / 2.0)));
}

QRect TitleBar::buttonArea(QSize titleBarSize)
{
    // Screens lay out their title-bar buttons in frames of a 900-point-wide bar (the forms'
    // destination buttons start at x 500, just right of the centred logo). A wider window
    // centres that bar, as it centres the logo and the screens, so the buttons keep their
    // places beside the logo instead of the logo sliding under them.
    if (titleBarSize.width() <= kTitleBarLayoutWidth)
        return QRect(QPoint(0, 0), titleBarSize);
    const int x = int(std::round((titleBarSize.width() - kTitleBarLayoutWidth) / 2.0));
    return QRect(x, 0, kTitleBarLayoutWidth, titleBarSize.height());
}

void TitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_logo->move(logoPosition(size()));
    m_titleBarView->setGeometry(buttonArea(size()));
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, Theme::chromeTop());
    gradient.setColorAt(1, Theme::background());
    p.fillRect(rect(), gradient);
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::chromeBottom());
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_titleBar(new TitleBar)
    , m_navigationView(new M3NavigationView)
    , m_navigationViewController(new NavigationViewController(m_navigationView, this))
{
    setWindowTitle(u"Pavlex"_s);
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_navigationView, 1);
    setCentralWidget(central);
    // The title-bar buttons of the file forms reach x = 880.
    setMinimumSize(900, 600);
    resize(940, 660);

    m_addFilesAction = new QAction(QCoreApplication::translate("MainWindow", "&Add Files…"), this);
    m_addFilesAction->setShortcuts(QKeySequence::Open);
    m_addFilesAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_addFilesAction);
    connect(m_addFilesAction, &QAction::triggered, this, &MainWindow::addFilesToCurrentForm);
    connect(m_navigationView,
            &M3NavigationView::currentViewControllerChanged,
            this,
            &MainWindow::updateAddFilesAction);
    updateAddFilesAction();
    AppShell::setInstance(this);
}

void MainWindow::updateAddFilesAction()
{
    m_addFilesAction->setEnabled(
        qobject_cast<UploadBaseViewController *>(m_navigationView->currentViewController())
        != nullptr);
}

void MainWindow::addFilesToCurrentForm()
{
    // The form's own button: it refuses while its panel is still open.
    if (auto *form = qobject_cast<UploadBaseViewController *>(
            m_navigationView->currentViewController()))
        form->selectFilesButtonDidTouch();
}

MainWindow::~MainWindow()
{
    if (AppShell::instance() == this)
        AppShell::setInstance(nullptr);
}

NavigationViewController *MainWindow::navigationViewController() const
{
    return m_navigationViewController;
}

QWidget *MainWindow::titleBarView() const
{
    return m_titleBar->titleBarView();
}

QWidget *MainWindow::window() const
{
    return const_cast<MainWindow *>(this);
}

void MainWindow::useLightAppearance()
{
    if (QStyle *fusion = QStyleFactory::create(u"Fusion"_s)) {
        auto *style = new LightStyle(fusion); // takes the Fusion style over
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
}
