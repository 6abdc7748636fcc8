#include "ui/LongQueryWatch.h"
#include "core/Exceptions.h"
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva::ui {

namespace {
// How often the watch looks up from the server's work to show the time and
// take the user's click: often enough to feel at once, seldom enough to cost nothing.
constexpr qint64 kLookEveryMs = 50;
} // namespace

LongQueryWatch::LongQueryWatch(QWidget *parent, int showAfterMs) : m_parent(parent), m_showAfterMs(showAfterMs)
{
    m_clock.start();
}

LongQueryWatch::~LongQueryWatch()
{
    delete m_window;
}

void LongQueryWatch::run(const std::function<void()> &work)
{
    db::QueryProgress::Scope scope([this](qint64 rows) { return tick(rows); });
    try {
        work();
    } catch (const EDatabaseError &) {
        if (m_cancelled) throw EAbort(); // the server stopped as asked: nothing to report
        throw;
    }
    if (m_cancelled) throw EAbort();
}

bool LongQueryWatch::tick(qint64 rowsRead)
{
    if (rowsRead >= 0) m_rows = rowsRead;
    const qint64 now = m_clock.elapsed();
    if (m_cancelled || now - m_lastLook < kLookEveryMs) return !m_cancelled;
    m_lastLook = now;
    if (!m_window && now >= m_showAfterMs) showWindow();
    if (m_window) {
        updateText();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return !m_cancelled;
}

void LongQueryWatch::showWindow()
{
    auto *w = new QDialog(m_parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w->setObjectName(QStringLiteral("F_Consultando"));
    w->setWindowTitle(QStringLiteral("Consultando"));
    w->setWindowModality(Qt::ApplicationModal); // the window behind waits; only this one takes input
    w->setProperty("korvaInformational", true); // it shows progress and waits for nobody
    auto *layout = new QVBoxLayout(w);
    m_text = new QLabel(w);
    m_text->setObjectName(QStringLiteral("L_Tempo"));
    m_text->setMinimumWidth(260);
    layout->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), w);
    cancel->setObjectName(QStringLiteral("B_Cancelar"));
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, w, &QDialog::reject);
    QObject::connect(w, &QDialog::rejected, w, [this] { m_cancelled = true; }); // the button, Esc, the close box
    m_window = w;
    updateText();
    QApplication::changeOverrideCursor(Qt::BusyCursor); // the button can be clicked
    w->show();
}

void LongQueryWatch::updateText()
{
    if (!m_text) return;
    const qint64 seconds = m_clock.elapsed() / 1000;
    QString text = QStringLiteral("Consultando o servidor… %1:%2")
                       .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (m_rows > 0)
        text += QStringLiteral("\n%1 linhas lidas").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_rows));
    m_text->setText(text);
}

} // namespace korva::ui
