#include "common/qt/toolkit/keyboard_action_manager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QXmlStreamWriter>

#include <stdexcept>

#include "common/core/data_folder_write.h"
#include "common/core/messages.h"
#include "common/core/paths.h"
#include "common/core/regular_file.h"
#include "common/core/xml_document.h"
#include "common/qt/toolkit/toolkit_resources.h"
#include "settings/settings.h"

namespace {

// A shortcut set is a few kilobytes; anything far larger is not one.
constexpr qint64 MAX_SET_FILE_SIZE = 1 << 20;

struct Binding
{
    QString id;
    QString shortcut;
    PointerType::Enum pointer;
};

// What a set file gave: its bindings in file order, and what was wrong with
// it. A set that cannot be used at all has no bindings and a reason; entries
// that cannot be used are skipped and named in skipped.
struct SetRead
{
    std::vector<Binding> bindings;
    QString refused;
    QString skipped;
    // Tells this file's contents from those of the last one reported.
    uint fingerprint = 0;
};

bool shortcut_readable(QString const& shortcut)
{
    if (shortcut.isEmpty())
        return true;
    QKeySequence const keys = QKeySequence::fromString(shortcut, QKeySequence::PortableText);
    if (keys.isEmpty())
        return false;
    for (int i = 0; i < keys.count(); ++i) {
        if ((keys[i] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown)
            return false;
    }
    return true;
}

SetRead read_set(QString const& fileName)
{
    SetRead read;
    QFile file(fileName);
    if (!file.exists())
        return read;
    auto refuse = [&read](QString const& reason) {
        read.bindings.clear();
        read.refused = reason;
        return read;
    };
    QString unopened;
    if (!open_regular_file(file, &unopened)) {
        // Its reasons are sentences; here one ends the warning's own sentence.
        if (unopened.endsWith('.'))
            unopened.chop(1);
        if (!unopened.isEmpty())
            unopened[0] = unopened[0].toLower();
        return refuse(unopened);
    }
    if (file.size() > MAX_SET_FILE_SIZE)
        return refuse(QString("it is larger than %1 MB").arg(MAX_SET_FILE_SIZE >> 20));
    QByteArray const bytes = file.read(MAX_SET_FILE_SIZE + 1);
    read.fingerprint = qHash(bytes);
    if (bytes.isEmpty())
        return refuse("it is empty");
    if (bytes.size() > MAX_SET_FILE_SIZE)
        return refuse(QString("it is larger than %1 MB").arg(MAX_SET_FILE_SIZE >> 20));
    QDomDocument document;
    QString problem;
    if (!read_xml_document(bytes, document, &problem))
        return refuse(problem);
    QDomElement const root = document.documentElement();
    if (root.tagName() != "actions")
        return refuse(QString("it holds <%1> where a set holds <actions>").arg(root.tagName()));
    int unusable = 0;
    QString first;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        Binding binding;
        binding.id = e.attribute("id");
        binding_from_text(e.attribute("shortcut"), &binding.shortcut, &binding.pointer);
        QString why;
        if (e.tagName() != "action")
            why = QString("<%1> is not a shortcut").arg(e.tagName());
        else if (binding.id.isEmpty())
            why = QString("an entry at line %1 names no action").arg(e.lineNumber());
        else if (!e.hasAttribute("shortcut"))
            why = QString("'%1' has no shortcut").arg(binding.id);
        else if (!shortcut_readable(binding.shortcut))
            why = QString("'%1' has the unknown keys '%2'").arg(binding.id, e.attribute("shortcut"));
        if (why.isEmpty()) {
            read.bindings.push_back(binding);
        } else if (++unusable == 1) {
            first = why;
        }
    }
    if (read.bindings.empty())
        return refuse(unusable == 0 ? QString("it holds no shortcuts") : first);
    if (unusable > 0)
        read.skipped = unusable == 1 ? first : QString("%1 entries, the first: %2").arg(unusable).arg(first);
    return read;
}

// Every load of a set reads it again (the tools and the timeline add their
// keys after the menus), so what is wrong with a file is said only when it
// differs from what was said last.
void tell_once(QString const& fileName, SetRead const& read)
{
    static QString told;
    QString const message =
        !read.refused.isEmpty()
            ? QCoreApplication::translate("KeyboardActionManager",
                                          "The keyboard shortcuts in '%1' cannot be used: %2.\n\nThe default "
                                          "shortcuts are used instead.")
                  .arg(QDir::toNativeSeparators(fileName), read.refused)
            : !read.skipped.isEmpty()
                  ? QCoreApplication::translate("KeyboardActionManager",
                                                "Some keyboard shortcuts in '%1' were skipped: %2.")
                        .arg(QDir::toNativeSeparators(fileName), read.skipped)
                  : QString();
    QString const key = message.isEmpty() ? QString() : message + QString::number(read.fingerprint);
    if (key == told)
        return;
    told = key;
    // Posted: the menus read the set while the window is being made.
    if (!message.isEmpty())
        post_warning(message);
}

PointerType::Enum pointer_of(QTouchEvent* touch, QTabletEvent* tablet)
{
    if (tablet)
        return tablet->pointerType() == QTabletEvent::Eraser ? PointerType::ERASER : PointerType::NONE;
    return touch ? PointerType::TOUCH : PointerType::NONE;
}

QString without_ampersands(QString text)
{
    return text.remove('&');
}

} // namespace

QString const KeyboardActionManager::DEFAULT_SET_FILE = ":/configs/keyboard_default.xml";

KeyboardActionManager& KeyboardActionManager::GetInstance()
{
    static KeyboardActionManager instance;
    return instance;
}

KeyboardActionManager::KeyboardActionManager()
{
    init_toolkit_resources();
}

void KeyboardActionManager::Init(QMenuBar* menuBar, PainterQtInterface* painter)
{
    mpPainter = painter;
    mActions.clear();
    mCategories.clear();
    mCategoryList.clear();
    mCurrentAction.reset();
    if (menuBar)
        AddMenuActions(menuBar);
    LoadSet(GetSetFileName(GetActiveSetName()));
}

void KeyboardActionManager::Release(PainterQtInterface* painter)
{
    if (painter != mpPainter)
        return;
    mpPainter = nullptr;
    mActions.clear();
    mCategories.clear();
    mCategoryList.clear();
    mCurrentAction.reset();
}

void KeyboardActionManager::AddMenuActions(QMenuBar* menuBar)
{
    std::function<void(QMenu*)> add_menu = [&](QMenu* menu) {
        QString const category = without_ampersands(menu->title());
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                add_menu(action->menu());
                continue;
            }
            if (action->property("id").toString().isEmpty())
                continue;
            auto wrapped = std::make_shared<KeyboardActionMenu>(action);
            AddAction(wrapped, wrapped->IsShownInPreferences() ? category : QString());
        }
    };
    for (QAction* action : menuBar->actions()) {
        if (action->menu())
            add_menu(action->menu());
    }
}

void KeyboardActionManager::AddAction(ActionPtr const& action, QString const& category)
{
    mActions.push_back(action);
    if (category.isEmpty())
        return;
    if (!mCategories.contains(category))
        mCategoryList.append(category);
    mCategories[category].push_back(action);
}

QString KeyboardActionManager::PlainSetName(QString const& setName)
{
    QString name;
    for (QChar c : setName)
        name += (c.isLetterOrNumber() || c == '_' || c == '-' || c == '.') ? c : QChar('_');
    return name.isEmpty() ? QString("active") : name;
}

QString KeyboardActionManager::GetSetFileName(QString const& setName)
{
    if (setName == "default")
        return DEFAULT_SET_FILE;
    return get_data_location() + "/Keyboard/keyboard_" + PlainSetName(setName) + ".xml";
}

QString KeyboardActionManager::GetActiveSetName()
{
    Settings settings;
    settings.BeginGroup("shortcut");
    QString const name = settings.GetValue("filename", "active").toString();
    settings.endGroup();
    return name;
}

bool KeyboardActionManager::LoadSet(QString const& fileName)
{
    SetRead const read = read_set(fileName);
    tell_once(fileName, read);
    std::vector<Binding> const& bindings = read.bindings;
    for (Binding const& binding : bindings) {
        for (ActionPtr const& action : mActions) {
            if (action->GetId() != binding.id)
                continue;
            action->SetShortcut(binding.shortcut, binding.pointer);
            action->SetDefaultShortcut(binding.shortcut, binding.pointer);
            action->SetEditedShortcut(binding.shortcut, true);
            action->SetEditedPointerType(binding.pointer);
        }
    }
    return !bindings.empty();
}

bool KeyboardActionManager::Dispatch(ActionPtr const& action)
{
    if (!action->Press())
        return false;
    mCurrentAction = action;
    return true;
}

bool KeyboardActionManager::HandleKeyPress(QKeyEvent* event)
{
    if (!event || event->key() == Qt::Key_unknown)
        return false;
    QKeySequence const pressed(int(event->modifiers() & ~Qt::KeypadModifier) | event->key());
    for (ActionPtr const& action : mActions) {
        if (action->GetKind() == "menu" || action->GetPointerType() != PointerType::NONE
            || action->GetShortcut().isEmpty())
            continue;
        QKeySequence const bound = QKeySequence::fromString(action->GetShortcut(), QKeySequence::PortableText);
        if (bound.matches(pressed) == QKeySequence::ExactMatch) {
            if (event->isAutoRepeat() && action == mCurrentAction)
                return true;
            return Dispatch(action);
        }
    }
    return false;
}

bool KeyboardActionManager::HandleKeyRelease(QKeyEvent* event)
{
    if (!mCurrentAction || !event || event->isAutoRepeat())
        return false;
    bool const taken = mCurrentAction->Release();
    if (mCurrentAction->IsFinished())
        mCurrentAction.reset();
    return taken;
}

void KeyboardActionManager::FinishCurrentAction()
{
    if (mCurrentAction)
        mCurrentAction->Release();
    mCurrentAction.reset();
}

bool KeyboardActionManager::HandlePointerPress(QTouchEvent* touch, QTabletEvent* tablet)
{
    PointerType::Enum const pointer = pointer_of(touch, tablet);
    if (pointer == PointerType::NONE)
        return false;
    for (ActionPtr const& action : mActions) {
        if (action->GetKind() != "menu" && action->GetPointerType() == pointer)
            return Dispatch(action);
    }
    return false;
}

bool KeyboardActionManager::HandlePointerRelease(QTouchEvent* touch, QTabletEvent* tablet)
{
    if (pointer_of(touch, tablet) == PointerType::NONE || !mCurrentAction)
        return false;
    bool const taken = mCurrentAction->Release();
    if (mCurrentAction->IsFinished())
        mCurrentAction.reset();
    return taken;
}

KeyboardActionManager::ActionPtr KeyboardActionManager::GetAction(QString const& id) const
{
    for (ActionPtr const& action : mActions) {
        if (action->GetId() == id)
            return action;
    }
    return nullptr;
}

void KeyboardActionManager::ResetActionShortcut(QString const& id)
{
    ActionPtr const action = GetAction(id);
    if (!action)
        return;
    for (Binding const& binding : read_set(DEFAULT_SET_FILE).bindings) {
        if (binding.id == id) {
            action->SetEditedPointerType(binding.pointer);
            action->SetEditedShortcut(binding.shortcut, true);
            return;
        }
    }
}

void KeyboardActionManager::ResetAllShortcuts()
{
    std::vector<Binding> const bindings = read_set(DEFAULT_SET_FILE).bindings;
    for (auto const& category : mCategories) {
        for (ActionPtr const& action : category) {
            for (Binding const& binding : bindings) {
                if (binding.id == action->GetId()) {
                    action->SetEditedPointerType(binding.pointer);
                    action->SetEditedShortcut(binding.shortcut, true);
                    break;
                }
            }
        }
    }
}

void KeyboardActionManager::RevertEditedShortcuts()
{
    for (auto const& category : mCategories) {
        for (ActionPtr const& action : category) {
            action->SetEditedShortcut(shortcut_to_display(action->GetShortcut()), false);
            action->SetEditedPointerType(action->GetPointerType());
        }
    }
}

void KeyboardActionManager::Save()
{
    // The edited bindings are written first and become active only once the
    // file is whole: a failed save leaves the set in force and on disk as it
    // was, and the edits are still there to try again.
    QString const fileName = GetSetFileName(GetActiveSetName());
    QString const cannotOpen = QCoreApplication::translate("KeyboardActionManager", "Can not open file '%1'");
    if (fileName == DEFAULT_SET_FILE)
        throw std::runtime_error(cannotOpen.arg(fileName).toStdString());
    QDir().mkpath(get_data_location() + "/Keyboard");
    QString const refusal = folder_write_refusal(fileName, get_data_location() + "/Keyboard");
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(cannotOpen.arg(fileName).toStdString());
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("actions");
    for (QString const& name : mCategoryList) {
        for (ActionPtr const& action : mCategories[name]) {
            xml.writeStartElement("action");
            xml.writeAttribute("id", action->GetId());
            xml.writeAttribute("shortcut", binding_to_text(action->GetEditedShortcut(), action->GetEditedPointerType()));
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError() || !file.commit())
        throw std::runtime_error(cannotOpen.arg(fileName).toStdString());

    for (auto const& category : mCategories) {
        for (ActionPtr const& action : category)
            action->SetShortcut(action->GetEditedShortcut(), action->GetEditedPointerType());
    }
}
