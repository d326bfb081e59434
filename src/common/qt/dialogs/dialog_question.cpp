#include "common/qt/dialogs/dialog_question.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct AnswererState
{
    QMutex mutex;
    DialogQuestion::Answerer answerer;
};

AnswererState& answerer_state()
{
    static AnswererState* const state = new AnswererState;
    return *state;
}

} // namespace

DialogQuestion::DialogQuestion(QString const& title, QString const& text, int buttons, int defaultButton,
                               QWidget* parent, QMap<DialogQuestion::Button, QString> const& captions)
    : QDialog(parent)
{
    mCaptions[Yes] = tr("Yes");
    mCaptions[No] = tr("No");
    mCaptions[Cancel] = tr("Cancel");

    setObjectName("DialogQuestion");
    resize(330, 130);
    auto* const vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    vertical->setSizeConstraint(QLayout::SetFixedSize);
    auto* const horizontal = new QHBoxLayout;
    horizontal->setObjectName("horizontalLayout");
    auto* const image = new QLabel(this);
    image->setObjectName("lblImage");
    int const iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    QIcon const icon = style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this);
    image->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(iconSize, iconSize));
    mpQuestion = new QLabel(this);
    mpQuestion->setObjectName("lblQuestion");
    mpQuestion->setText(text);
    horizontal->addWidget(image);
    horizontal->addWidget(mpQuestion, 1);
    vertical->addLayout(horizontal);
    auto* const box = new QDialogButtonBox(this);
    box->setObjectName("buttonBox");
    vertical->addWidget(box);

    setWindowTitle(title);

    if (buttons & Yes)
        AddButton(Yes, captions, SLOT(handleYesClick()));
    if (buttons & No)
        AddButton(No, captions, SLOT(handleNoClick()));
    if (buttons & Cancel)
        AddButton(Cancel, captions, SLOT(handleCancelClick()));

    if (QPushButton* const button = mButtons.value(Button(defaultButton), nullptr)) {
        button->setDefault(true);
        button->setFocus(Qt::OtherFocusReason);
    }
}

void DialogQuestion::AddButton(Button button, QMap<DialogQuestion::Button, QString> const& captions, char const* slot)
{
    QString const given = captions.value(button);
    auto* const push = new QPushButton(given.isEmpty() ? mCaptions.value(button) : given, this);
    connect(push, SIGNAL(clicked()), this, slot);
    push->setAutoDefault(true);
    push->setDefault(false);
    QDialogButtonBox::ButtonRole const role = button == Yes  ? QDialogButtonBox::YesRole
                                              : button == No ? QDialogButtonBox::NoRole
                                                             : QDialogButtonBox::RejectRole;
    findChild<QDialogButtonBox*>("buttonBox")->addButton(push, role);
    Qt::Key const key = button == Yes ? Qt::Key_Y : button == No ? Qt::Key_N : Qt::Key_C;
    auto* const shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, SIGNAL(activated()), this, slot);
    mButtons[button] = push;
}

int DialogQuestion::Ask()
{
    Answerer answerer;
    {
        AnswererState& state = answerer_state();
        QMutexLocker lock(&state.mutex);
        answerer = state.answerer;
    }
    if (answerer)
        mResult = answerer(*this);
    else
        exec();
    return mResult;
}

DialogQuestion::Answerer DialogQuestion::SetAnswerer(Answerer answerer)
{
    AnswererState& state = answerer_state();
    QMutexLocker lock(&state.mutex);
    std::swap(state.answerer, answerer);
    return answerer;
}

QString DialogQuestion::GetText() const { return mpQuestion->text(); }

QPushButton* DialogQuestion::GetButton(Button button) const { return mButtons.value(button, nullptr); }

void DialogQuestion::handleYesClick()
{
    mResult = Yes;
    close();
}

void DialogQuestion::handleNoClick()
{
    mResult = No;
    close();
}

void DialogQuestion::handleCancelClick()
{
    mResult = Cancel;
    close();
}
