/*
 * Checks that ApplyTextLimits, run over a window, gives each single-line box the maximum length
 * TextLimits gives its object name. An over-long insertion is then refused as a whole and a single
 * hint is shown, and boxes that already carry a validator are left alone. The data rows cover a
 * huge paste, a text exactly at the limit, a surrogate pair on either side of it, an editable
 * combo box and a lone half character. Hints go to a TestUi, which the test reads to check that
 * exactly one was shown.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include "InputLimits.h"
#include "TestSupport.h"
#include "TextLimits.h"
#include "TextRules.h"

// Single-line boxes stop at the length the table gives them, refuse a longer
// text as a whole (never cutting a character in half), and say so.
class TestInputLimits : public QObject {
  Q_OBJECT
 private slots:
  void longTextIsRefusedAndSaid_data();
  void longTextIsRefusedAndSaid();
  void boxesThatValidateThemselvesAreLeftAlone();
};

void TestInputLimits::longTextIsRefusedAndSaid_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("taken");
  // The emoji is two UTF-16 units. With a limit of 50, 48 + 2 = 50 fits, while 49 + 2 = 51 is
  // refused as a whole.
  const QString emoji = QString::fromUtf8("😀");
  QTest::newRow("100,000 characters") << "edtName"
                                      << "" << QString(100000, QChar(u'长')) << false;
  QTest::newRow("exactly the limit") << "edtName"
                                     << "" << QString(50, QChar(u'名')) << true;
  QTest::newRow("emoji at the limit") << "edtName" << QString(48, QChar(u'名')) << emoji << true;
  // One unit left: the pair is refused whole, never half of it stored.
  QTest::newRow("emoji past the limit") << "edtName" << QString(49, QChar(u'名')) << emoji << false;
  QTest::newRow("remark of a combo box") << "cbRemark"
                                         << "" << QString(101, QChar(u'注')) << false;
  // A lone high surrogate is one unit, well under the limit, but is refused because it is not a
  // well-formed text.
  QTest::newRow("half a character") << "edtAddr"
                                    << "" << QString(QChar(0xD869)) << false;
}

void TestInputLimits::longTextIsRefusedAndSaid() {
  QFETCH(QString, box);
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(bool, taken);
  TestUi ui;
  QWidget window;
  auto* name = new QLineEdit(&window);
  name->setObjectName("edtName");
  auto* addr = new QLineEdit(&window);
  addr->setObjectName("edtAddr");
  auto* remark = new QComboBox(&window);
  remark->setObjectName("cbRemark");
  remark->setEditable(true);
  ApplyTextLimits(&window);
  // The combo box's own line edit is reached through lineEdit(), while the name cbRemark is still
  // what decides its limit.
  QLineEdit* le = box == "cbRemark" ? remark->lineEdit() : window.findChild<QLineEdit*>(box);
  QVERIFY(le);
  le->setText(before);
  // Moves the cursor to the end, so the insertion appends to the old text.
  le->end(false);
  le->insert(typed);  // what a paste or an input method does
  // Lets any queued work, such as the hint, run before counting.
  QCoreApplication::processEvents();
  if (taken) {
    QCOMPARE(le->text(), before + typed);
    QCOMPARE(ui.count(UiHandler::Kind::Hint), 0);
  } else {
    QCOMPARE(le->text(), before);
    QCOMPARE(ui.count(UiHandler::Kind::Hint), 1);
    QVERIFY(ui.lastText().contains("未输入"));
  }
  // In both cases the result must be well formed and within the limit.
  QVERIFY(TextRules::IsWellFormed(le->text()));
  QVERIFY(le->text().size() <= TextLimits::MaxLength(box));
}

void TestInputLimits::boxesThatValidateThemselvesAreLeftAlone() {
  QWidget window;
  auto* spin = new QSpinBox(&window);
  auto* own = new QLineEdit(&window);
  auto* mine = new QIntValidator(own);
  own->setValidator(mine);
  // A spin box validates through its internal line edit; its validator is taken before
  // ApplyTextLimits so it can be compared afterwards.
  const QValidator* spinValidator = spin->findChild<QLineEdit*>()->validator();
  ApplyTextLimits(&window);
  QCOMPARE(own->validator(), mine);
  QCOMPARE(spin->findChild<QLineEdit*>()->validator(), spinValidator);
}

QTEST_MAIN(TestInputLimits)
#include "tst_inputlimits.moc"
