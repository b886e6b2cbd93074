/*
 * Loads small QML scenes built around the shared controls and checks them with clicks, key
 * presses, properties and accessibility interfaces. A test passes its scene as text to show, which
 * replaces the window in m_view, and then looks its items up by object name. The scene's root
 * plays the owner of the control and notes in its own properties what the control reported. A slot
 * ending in _data supplies the rows that its namesake fetches and runs once for each. Style and
 * fonts are set up once, before the first scene.
 */
#include <QtTest>
#include <QAccessible>

#include "support/quick_items.h"
#include "support/quick_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "core/theme/bundled_fonts.h"

// The shared controls, loaded as a screen would use them.
class tst_controls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonColoursAndClicks_data();
    void buttonColoursAndClicks();
    void listHeader_data();
    void listHeader();
    void listChecksTheRowOfTheSelectedKey_data();
    void listChecksTheRowOfTheSelectedKey();
    void listReportsTheChosenRowAndLeavesItsSheetOpen();
    void sheetHeightLimit_data();
    void sheetHeightLimit();
    void textEditTileHiddenToggle();
    void textEditTileKeys_data();
    void textEditTileKeys();
    void sheetKeysAndFocusReturn_data();
    void sheetKeysAndFocusReturn();
    void listSheetTakesTheKeyboard();
    void switchesReportWithoutChangingTheirValue();
    void deviceStateIndicator();

private:
    // Shows `qml` (its root item gets objectName "root") in a fresh window.
    QQuickItem *show(const QByteArray &qml);
    // Presses the middle of the item in the current view. The item must not be null, so tests
    // check what they found first.
    void click(QQuickItem *item);
    // Repeater rows are items of their row, not QObject children of the root.
    static QQuickItem *findItem(QQuickItem *root, const QString &name) { return test::findItem(root, name); }
    // Owns the window and with it the items a test finds; those pointers end with the next show.
    std::unique_ptr<QQuickView> m_view;
};

void tst_controls::initTestCase()
{
    // Qt Quick Controls settles on a style when it is first loaded, so this has to precede the
    // first scene.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    velanto::BundledFonts::load();
}

QQuickItem *tst_controls::show(const QByteArray &qml)
{
    // The imports are put in front here, so a scene's text begins directly with its root item.
    m_view = test::newView();
    return test::showQml(m_view.get(), "import QtQuick\nimport QtQuick.Controls\nimport Velanto\n" + qml);
}

void tst_controls::click(QQuickItem *item)
{
    // Mapping to the scene gives window coordinates, which is what the mouse event needs for
    // nested items too.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

void tst_controls::buttonColoursAndClicks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("label");
    const QColor inversePrimary("#00302F"), primary("#EAFFFD"), white(Qt::white), none(Qt::transparent);
    // An alpha of 97 out of 255 is an opacity of about 0.38.
    const QColor disabledFill(255, 255, 255, 97);
    // The alpha is given as a fraction, but the test compares rgba() values with eight bits per
    // channel, so tiny rounding differences do not matter.
    const QColor dimmedWhite = QColor::fromRgbF(1, 1, 1, 0.7f);
    QTest::newRow("primary") << "Primary" << true << inversePrimary << inversePrimary << white;
    QTest::newRow("secondary") << "Secondary" << true << none << primary << white;
    QTest::newRow("text") << "Text" << true << none << none << primary;
    // Disabled primary and secondary buttons look alike: the same pale fill, no border and a
    // dimmed label. Only the text button keeps its look.
    QTest::newRow("primary disabled") << "Primary" << false << disabledFill << none << dimmedWhite;
    QTest::newRow("secondary disabled") << "Secondary" << false << disabledFill << none << dimmedWhite;
    QTest::newRow("text disabled keeps its colours") << "Text" << false << none << none << primary;
}

void tst_controls::buttonColoursAndClicks()
{
    QFETCH(QString, type);
    QFETCH(bool, enabled);
    QFETCH(QColor, fill);
    QFETCH(QColor, border);
    QFETCH(QColor, label);

    // The type is pasted into the QML as a member of ButtonType, so the rows must spell it exactly
    // as the enum does. The root counts the clicks that get through.
    QQuickItem *root = show("Item { id: root; objectName: 'root'; property int presses: 0\n"
                            "  AppButton { objectName: 'button'; width: 300; label: 'Salvar'; type: ButtonType."
                            + type.toUtf8() + "; enabled: " + (enabled ? "true" : "false")
                            + "; onClicked: root.presses++ } }");
    QVERIFY(root);
    auto *button = root->findChild<QQuickItem *>(QStringLiteral("button"));
    QVERIFY(button);

    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->property("fillColor").value<QColor>().rgba(), fill.rgba());
    // An invisible border is compared by its alpha alone, since the colour beneath a zero alpha
    // makes no difference on screen. A visible one must match in full.
    QCOMPARE(button->property("borderColor").value<QColor>().alpha() == 0, border.alpha() == 0);
    if (border.alpha())
        QCOMPARE(button->property("borderColor").value<QColor>().rgba(), border.rgba());
    QCOMPARE(button->property("labelColor").value<QColor>().rgba(), label.rgba());
    // A text button is 42 high, the other types 48, enabled or not.
    QCOMPARE(button->height(), type == QStringLiteral("Text") ? 42.0 : 48.0);

    click(button);
    click(button);
    // Two clicks must count as two presses, or as none at all when the button is disabled.
    QCOMPARE(root->property("presses").toInt(), enabled ? 2 : 0);
}

void tst_controls::listHeader_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("editButton");
    QTest::newRow("title and icon") << "Entradas" << "tune" << false << true << false;
    QTest::newRow("editable") << "Entradas" << "tune" << true << true << true;
    // A missing title or icon hides the whole header, and the edit button goes with it even though
    // the list is editable.
    QTest::newRow("empty title") << "" << "tune" << true << false << false;
    QTest::newRow("no icon") << "Entradas" << "" << true << false << false;
}

void tst_controls::listHeader()
{
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(bool, editable);
    QFETCH(bool, header);
    QFETCH(bool, editButton);

    // Title and icon are pasted between single quotes, so the rows must not contain any.
    QQuickItem *root = show("Item { id: root; objectName: 'root'; width: 400; height: 400; property int edits: 0\n"
                            "  SelectableListView { objectName: 'list'; title: '" + title.toUtf8()
                            + "'; titleIcon: '" + icon.toUtf8() + "'; editable: " + (editable ? "true" : "false")
                            + "; onEditClicked: root.edits++"
                            + "; keys: ['CH1', 'CH2']; labels: ['Entrada 1', 'Entrada 2'] } }");
    QVERIFY(root);
    auto *headerItem = root->findChild<QQuickItem *>(QStringLiteral("header"));
    auto *edit = root->findChild<QQuickItem *>(QStringLiteral("editButton"));
    // Both items exist in every row of the table and are merely hidden, so the pointers can be
    // checked before their visibility.
    QVERIFY(headerItem && edit);
    QCOMPARE(headerItem->isVisible(), header);
    QCOMPARE(edit->isVisible(), editButton);
    // A hidden button has nothing to click, so the signal is tried only where the button is
    // expected.
    if (editButton) {
        click(edit);
        QCOMPARE(root->property("edits").toInt(), 1);
    }
}

void tst_controls::listChecksTheRowOfTheSelectedKey_data()
{
    QTest::addColumn<QString>("selectedKey");
    QTest::addColumn<QList<bool>>("checked");
    QTest::newRow("a label of its own") << "CH2" << QList<bool>{false, true, false};
    // Two inputs of one name: only the chosen one is ticked.
    QTest::newRow("a label another row shares") << "CH3" << QList<bool>{false, false, true};
    QTest::newRow("nothing selected") << "" << QList<bool>{false, false, false};
}

void tst_controls::listChecksTheRowOfTheSelectedKey()
{
    QFETCH(QString, selectedKey);
    QFETCH(QList<bool>, checked);
    QQuickItem *root = show("Item { objectName: 'root'; width: 400; height: 400\n"
                            "  SelectableListView { keys: ['CH1', 'CH2', 'CH3']; labels: ['Rock', 'Jazz', 'Rock']\n"
                            "    selectedKey: '" + selectedKey.toUtf8() + "' } }");
    QVERIFY(root);
    QList<bool> shown;
    // Rows are numbered from zero, so row2 belongs to CH3. For that key the ticks must read false,
    // false, true, although row0 carries the same label.
    for (int i = 0; i < 3; ++i) {
        auto *row = findItem(root, QStringLiteral("row%1").arg(i));
        QVERIFY(row);
        QCOMPARE(row->property("text").toString(), QStringList({"Rock", "Jazz", "Rock"}).at(i));
        // Each row has its own check item, shown or hidden, so the search must start at the row
        // and not at the root.
        shown << findItem(row, QStringLiteral("check"))->isVisible();
    }
    QCOMPARE(shown, checked);
}

// Closing the sheet is its owner's part, on the list's signal.
void tst_controls::listReportsTheChosenRowAndLeavesItsSheetOpen()
{
    // Both rows are called Rock, so only the reported index can tell them apart. The handler
    // deliberately leaves the sheet alone, and closed would turn true once the sheet had gone.
    QQuickItem *root = show("Item { objectName: 'root'; anchors.fill: parent\n"
                            "  property int chosen: -1; property bool closed: false\n"
                            "  Component { id: content\n"
                            "    SelectableListView { keys: ['CH1', 'CH2']; labels: ['Rock', 'Rock']\n"
                            "      onSelected: index => root.chosen = index } }\n"
                            "  id: root\n"
                            "  function open() { BottomSheets.showCustomModalBottomSheet(root, content)\n"
                            "    .then(function() { root.closed = true }) } }");
    QVERIFY(root);
    QMetaObject::invokeMethod(root, "open");
    QQuickItem *row = nullptr;
    // The assignment inside the macro is repeated on each try, so row holds the found item when
    // the wait ends.
    QTRY_VERIFY((row = findItem(m_view->contentItem(), QStringLiteral("row1"))) != nullptr);
    QObject *sheet = nullptr;
    // Climbs from the row until an ancestor offers a bottomSheet property. Items without it yield
    // a null pointer, so the loop goes on. The popup is not a visual item itself and would not
    // turn up among the parents.
    for (QQuickItem *up = row; up && !sheet; up = up->parentItem())
        sheet = up->property("bottomSheet").value<QObject *>();
    QVERIFY(sheet);
    // The opening slide has finished: the row is where it will be tapped.
    QTRY_VERIFY(sheet->property("opened").toBool());
    click(row);
    QCOMPARE(root->property("chosen").toInt(), 1);
    // A popup stops counting as opened as soon as it starts to close.
    QVERIFY(sheet->property("opened").toBool());
    QVERIFY(!root->property("closed").toBool());
}

void tst_controls::sheetHeightLimit_data()
{
    QTest::addColumn<bool>("scrollControlled");
    QTest::addColumn<double>("limit");
    // The limits work out as 730 * 0.8 - 8 = 576 and 730 * 0.5 - 8 = 357. Both are far below the
    // 2000 the content asks for, so the limit decides the height.
    QTest::newRow("scroll controlled") << true << 730 * 0.8 - 8;
    QTest::newRow("not scroll controlled") << false << 730 * 0.5 - 8;
}

void tst_controls::sheetHeightLimit()
{
    QFETCH(bool, scrollControlled);
    QFETCH(double, limit);
    QQuickItem *root = show("Item { id: root; objectName: 'root'; anchors.fill: parent\n"
                            "  Component { id: tall; Rectangle { objectName: 'tall'; implicitHeight: 2000; color: 'red' } }\n"
                            "  function open(controlled) { BottomSheets.showCustomModalBottomSheet(root, tall, controlled) } }");
    QVERIFY(root);
    // A parameter without a type in a QML function is a QVariant to C++, so the call must pass one
    // or the function is not found.
    QMetaObject::invokeMethod(root, "open", Q_ARG(QVariant, scrollControlled));
    QQuickItem *content = nullptr;
    QTRY_VERIFY((content = findItem(m_view->contentItem(), QStringLiteral("tall"))) != nullptr);
    // The sheet's content area: from its top gap to its bottom.
    QQuickItem *sheetItem = content;
    // Stops two levels below the window's content item, with one layer left between them. The
    // content itself may be taller than the sheet, so its own height would not show the limit.
    while (sheetItem->parentItem() && sheetItem->parentItem() != m_view->contentItem()
           && sheetItem->parentItem()->parentItem() != m_view->contentItem())
        sheetItem = sheetItem->parentItem();
    // Waited for, since the content can be found before the sheet has its final size.
    QTRY_COMPARE(sheetItem->height(), limit);
}

void tst_controls::textEditTileHiddenToggle()
{
    // The root counts the toggle requests and keeps the last edit as label=text, so one string
    // shows both arguments.
    QQuickItem *root = show("Item { objectName: 'root'; width: 400; height: 100\n"
                            "  property int toggles: 0; property string edited\n"
                            "  TextEditTile { objectName: 'tile'; width: 400; label: 'Zona 1'; text: 'Sala'\n"
                            "    editing: false; hideToggle: true\n"
                            "    onToggleRequested: function(label) { parent.toggles++ }\n"
                            "    onEdited: function(label, text) { parent.edited = label + '=' + text } } }");
    QVERIFY(root);
    auto *tile = root->findChild<QQuickItem *>(QStringLiteral("tile"));
    auto *toggle = root->findChild<QQuickItem *>(QStringLiteral("toggle"));
    auto *field = root->findChild<QQuickItem *>(QStringLiteral("field"));
    QVERIFY(tile && toggle && field);
    QTRY_COMPARE(toggle->width(), 0.0);
    QVERIFY(!toggle->isVisible());
    // Where the button would be: nothing reaches the owner.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, tile->mapToScene(QPointF(380, 50)).toPoint());
    // The click was at x 380, the middle of the last 40 pixels of a tile 400 wide.
    QCOMPARE(root->property("toggles").toInt(), 0);
    QVERIFY(field->property("readOnly").toBool());

    // Shown again, the toggle reports the label; editing lets typing through.
    tile->setProperty("hideToggle", false);
    // The button must have its full width before it is clicked, because click aims at its centre.
    QTRY_COMPARE(toggle->width(), 40.0);
    click(toggle);
    QCOMPARE(root->property("toggles").toInt(), 1);
    tile->setProperty("editing", true);
    click(field);
    QTest::keyClick(m_view.get(), Qt::Key_A);
    // The cursor stood at the end of the text, so the key turned Sala into Salaa. The label comes
    // along to tell the owner which row was edited.
    QCOMPARE(root->property("edited").toString(), QStringLiteral("Zona 1=Salaa"));

    // The owner's text changes while the user types: the field is left alone
    // until it loses focus, then shows the owner's text.
    tile->setProperty("text", QStringLiteral("Cozinha"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("Salaa"));
    // Giving up the focus is what lets the owner's text in: Salaa gives way to Cozinha.
    field->setFocus(false);
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("Cozinha"));
}

void tst_controls::textEditTileKeys_data()
{
    QTest::addColumn<bool>("hideToggle");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("reported");
    // The expected text names the signal and the label it carried; owner means that the key passed
    // the tile and reached the root.
    QTest::newRow("Enter confirms") << false << int(Qt::Key_Return) << "toggle:Zona 1";
    QTest::newRow("Escape drops the edit") << false << int(Qt::Key_Escape) << "cancel:Zona 1";
    // A row without a button of its own leaves both keys to its owner.
    QTest::newRow("Enter without a button") << true << int(Qt::Key_Return) << "owner";
    QTest::newRow("Escape without a button") << true << int(Qt::Key_Escape) << "owner";
}

// The pencil, pressed from the keyboard, puts the cursor in the field; Enter
// and Escape then end the edit, leaving the keyboard on the row's button.
void tst_controls::textEditTileKeys()
{
    QFETCH(bool, hideToggle);
    QFETCH(int, key);
    QFETCH(QString, reported);
    // The root's key handler sees only keys that the items below did not accept, which is how a
    // key left to the owner is detected.
    QQuickItem *root = show(QByteArray("Item { id: root; objectName: 'root'; width: 400; height: 100\n"
                                       "  property string reported; property bool editing: false\n"
                                       "  Keys.onPressed: root.reported = 'owner'\n"
                                       "  TextEditTile { objectName: 'tile'; width: 400; label: 'Zona 1'; text: 'Sala'\n"
                                       "    editing: root.editing; hideToggle: ")
                            + (hideToggle ? "true" : "false")
                            + "\n    onToggleRequested: function(label) { root.editing = !root.editing\n"
                              "      root.reported = 'toggle:' + label }\n"
                              "    onCancelRequested: function(label) { root.reported = 'cancel:' + label } } }");
    QVERIFY(root);
    auto *toggle = root->findChild<QQuickItem *>(QStringLiteral("toggle"));
    auto *field = root->findChild<QQuickItem *>(QStringLiteral("field"));
    QVERIFY(toggle && field);
    // Without a button the tile cannot start an edit, so the owner does it and sets the focus by
    // hand. Otherwise Space on the button does both.
    if (hideToggle) {
        root->setProperty("editing", true);
        field->forceActiveFocus();
    } else {
        toggle->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QVERIFY(root->property("editing").toBool());
        QVERIFY(field->hasActiveFocus());
        // The cursor is expected at the end of Sala, after its four letters, ready to continue the
        // name.
        QCOMPARE(field->property("cursorPosition").toInt(), 4);
    }
    // Starting the edit has already written toggle:Zona 1. Without this reset the Enter row would
    // pass even if Enter did nothing.
    root->setProperty("reported", QString());
    QTest::keyClick(m_view.get(), Qt::Key(key));
    QCOMPARE(root->property("reported").toString(), reported);
    // The scene's handlers never move the focus, so its return to the button is the tile's own
    // doing.
    if (!hideToggle)
        QVERIFY(toggle->hasActiveFocus());
}

void tst_controls::sheetKeysAndFocusReturn_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusOn");
    QTest::addColumn<QString>("reported");
    // The keyboard starts on the sheet's first control: Enter presses it.
    QTest::newRow("Enter on the first button") << int(Qt::Key_Return) << "" << "cancel";
    // The slider is neither button, so Enter pressed there must go to the sheet's main one.
    QTest::newRow("Enter elsewhere presses the main button") << int(Qt::Key_Return) << "slider" << "confirm";
    QTest::newRow("Escape closes") << int(Qt::Key_Escape) << "" << "";
}

// A sheet opened from the keyboard takes it, answers Enter and Escape, and
// gives the keyboard back to what opened it.
void tst_controls::sheetKeysAndFocusReturn()
{
    QFETCH(int, key);
    QFETCH(QString, focusOn);
    QFETCH(QString, reported);
    // Each button notes its name and closes the sheet around it, while closed is set when the
    // sheet has ended in whichever way. Escape therefore shows as closed with nothing reported.
    QQuickItem *root = show("Item { id: root; objectName: 'root'; anchors.fill: parent\n"
                            "  property string reported; property bool closed: false\n"
                            "  Component { id: content\n"
                            "    Column { id: column\n"
                            "      AppButton { objectName: 'cancel'; type: ButtonType.Secondary; label: 'Cancelar'\n"
                            "        onClicked: { root.reported = 'cancel'; BottomSheets.closeContaining(column) } }\n"
                            "      Slider { objectName: 'slider' }\n"
                            "      AppButton { objectName: 'confirm'; label: 'Sim'\n"
                            "        onClicked: { root.reported = 'confirm'; BottomSheets.closeContaining(column) } } } }\n"
                            "  AppButton { objectName: 'opener'; label: 'Abrir'; width: 200\n"
                            "    onClicked: BottomSheets.showCustomModalBottomSheet(root, content, false)\n"
                            "      .then(function() { root.closed = true }) } }");
    QVERIFY(root);
    QQuickItem *opener = findItem(root, QStringLiteral("opener"));
    // The opener needs the focus before it opens the sheet, because that is where the focus must
    // return to.
    opener->forceActiveFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    QQuickItem *first = nullptr;
    QTRY_VERIFY((first = findItem(m_view->contentItem(), QStringLiteral("cancel"))) != nullptr);
    // Waits for the sheet to take the keyboard. A key sent earlier could still land on the opener
    // and press it again.
    QTRY_VERIFY(first->hasActiveFocus());
    if (!focusOn.isEmpty())
        findItem(m_view->contentItem(), focusOn)->forceActiveFocus();

    QTest::keyClick(m_view.get(), Qt::Key(key));
    // Closing takes a moment, so the outcome is read after the sheet has ended, and the return of
    // the focus is awaited separately.
    QTRY_VERIFY(root->property("closed").toBool());
    QCOMPARE(root->property("reported").toString(), reported);
    QTRY_VERIFY(opener->hasActiveFocus());
}

// A sheet whose content is a list of choices starts on its first row, so the
// arrows and Tab work at once.
void tst_controls::listSheetTakesTheKeyboard()
{
    QQuickItem *root = show("Item { id: root; objectName: 'root'; anchors.fill: parent\n"
                            "  property string chosen\n"
                            "  Component { id: content\n"
                            "    SelectableListView { id: list; title: 'Equalizadores'; keys: ['Flat', 'Jazz']\n"
                            "      labels: ['Flat', 'Jazz']; selectedKey: 'Flat'\n"
                            "      onSelected: index => { root.chosen = keys[index]; BottomSheets.closeContaining(list) } } }\n"
                            "  AppButton { objectName: 'opener'; label: 'Flat'; width: 200\n"
                            "    onClicked: BottomSheets.showCustomModalBottomSheet(root, content, false) } }");
    QVERIFY(root);
    QQuickItem *opener = findItem(root, QStringLiteral("opener"));
    opener->forceActiveFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    // No item may have the focus while the sheet opens, so the null case is turned into an empty
    // name and tried again.
    QTRY_COMPARE(m_view->activeFocusItem() ? m_view->activeFocusItem()->objectName() : QString(),
                 QStringLiteral("row0"));
    // The sheet is a dialog carrying its title, said by a screen reader as it opens.
    QQuickItem *frame = nullptr;
    // Climbs from the focused row to the frame around it. This also proves that the focus is
    // inside the sheet and not on something behind it.
    for (QQuickItem *p = m_view->activeFocusItem(); p && !frame; p = p->parentItem())
        frame = p->objectName() == QLatin1String("sheetFrame") ? p : nullptr;
    QVERIFY(frame);
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(frame);
    QVERIFY(dialog);
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    // The dialog takes its name from the title of the list inside it; the scene sets no title on
    // the sheet.
    QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Equalizadores"));
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    // Tab went from row0 to row1 and Space chose it, so keys[1] is reported.
    QTRY_COMPARE(root->property("chosen").toString(), QStringLiteral("Jazz"));
}

void tst_controls::switchesReportWithoutChangingTheirValue()
{
    // The root appends each report and leaves both values as they are, playing an owner that
    // refuses the change.
    QQuickItem *root = show("Item { objectName: 'root'; width: 400; height: 200\n"
                            "  property var reported: []\n"
                            "  AppSwitchLabel { objectName: 'mode'; value: true\n"
                            "    onToggled: function(v) { parent.reported = parent.reported.concat(['mode:' + v]) } }\n"
                            "  AppSwitch { objectName: 'power'; y: 100; value: false\n"
                            "    onToggled: function(v) { parent.reported = parent.reported.concat(['power:' + v]) } } }");
    QVERIFY(root);
    auto *mode = root->findChild<QQuickItem *>(QStringLiteral("mode"));
    auto *power = root->findChild<QQuickItem *>(QStringLiteral("power"));
    auto *stereo = findItem(root, QStringLiteral("segmentSTEREO"));
    auto *mono = findItem(root, QStringLiteral("segmentMONO"));
    QVERIFY(mode && power && stereo && mono);
    QVERIFY(stereo->property("highlighted").toBool());
    QVERIFY(!mono->property("highlighted").toBool());

    // A tap on the highlighted segment still asks for the other mode.
    click(stereo);
    click(power);
    // Each control reports the opposite of its value: true gives mode:false, false gives
    // power:true.
    QCOMPARE(root->property("reported").toStringList(), (QStringList{"mode:false", "power:true"}));
    // The owner did not change the values: the controls still show them.
    QVERIFY(stereo->property("highlighted").toBool());
    // The first child of AppSwitch is the control that carries the checked state and the
    // accessible actions.
    auto *inner = power->childItems().value(0);
    QVERIFY(inner);
    QCOMPARE(inner->property("checked").toBool(), false);

    // A screen reader's toggle reaches the owner, and does nothing while the
    // switch is disabled, as a click would.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(inner);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // The value is still false, so the second request is power:true again and not power:false.
    QCOMPARE(root->property("reported").toStringList(), (QStringList{"mode:false", "power:true", "power:true"}));
    power->setEnabled(false);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // The count stays at three: the disabled switch reported nothing.
    QCOMPARE(root->property("reported").toStringList().size(), 3);
    QCOMPARE(inner->property("checked").toBool(), false);
}

void tst_controls::deviceStateIndicator()
{
    // The alias makes the indicator's property reachable from C++ through the root, without an
    // object name for the indicator.
    QQuickItem *root = show("Item { objectName: 'root'; property alias online: indicator.online\n"
                            "  DeviceStateIndicator { id: indicator; online: true } }");
    QVERIFY(root);
    auto *text = root->findChild<QQuickItem *>(QStringLiteral("stateText"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("ONLINE"));
    root->setProperty("online", false);
    QCOMPARE(text->property("text").toString(), QStringLiteral("OFFLINE"));
}

QTEST_MAIN(tst_controls)
#include "tst_controls.moc"
