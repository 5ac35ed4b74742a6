// Dialog 137, the Batch page: its controls bound to the Batch page's logic.
#include "extlibs/setup/setuppages.h"

using namespace nstsetup;
using ui::ControlKind;

// Builds the page's controls and passes values between them and the logic object, which works on
// the shared edit of TheConfEdit(). Opening the page loads the edit into the logic and then into
// the controls; OK goes the opposite way. A click on a radio button updates the logic first and
// then applies its enable states.
CBatchPage::CBatchPage() : ConfPage(PageSlot::Batch, 350, 236) {
    label("Minimum Ratio :", 14, 16, 70);
    edit(kIdcMinRatio, 90, 14, 40);
    group("Sheet File", 7, 34, 150, 26);
    add(ControlKind::Radio, kIdcRegistered, "Registered", 14, 45, 60, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcConditional, "Conditional", 80, 45, 60, 10);
    group("Conditional Parameters", 7, 66, 316, 84);
    const struct {
        const char* text;
        int id, x, y;
    } rows[] = {{"Primary X :", kIdcPrimaryX, 14, 80},
                {"Y :", kIdcPrimaryY, 140, 80},
                {"Trimming :", kIdcTrimming, 14, 96},
                {"Min Ratio for Primary :", kIdcPrimaryMinRatio, 140, 96},
                {"Minimum X :", kIdcMinimumX, 14, 112},
                {"Maximum X :", kIdcMaximumX, 140, 112},
                {"Increment :", kIdcIncrement, 14, 128}};
    for (const auto& r : rows) {
        // An x of 14 marks the left column: label 60 wide, box at 14 + 62 = 76. In the right
        // column the label is 80 wide and the box starts at 140 + 82 = 222.
        label(r.text, r.x, r.y + 2, r.x == 14 ? 60 : 80);
        edit(r.id, r.x + (r.x == 14 ? 62 : 82), r.y, 40);
    }
    onClick(kIdcRegistered, [this] {
        logic.sheetFileClicked(false);
        updateEnabling();
    });
    onClick(kIdcConditional, [this] {
        logic.sheetFileClicked(true);
        updateEnabling();
    });
    watchAll();
}

void CBatchPage::onInitDialog() {
    // Starts from a fresh object so that nothing from an earlier showing of the page remains.
    logic = BatchPageLogic{};
    logic.init(TheConfEdit());
    updateData(false);
    updateEnabling();
}

void CBatchPage::exchange(ui::DataExchange& dx) {
    ExchangeReal(dx, kIdcMinRatio, logic.minRatio, kRatioRange);
    // Has to come before the test below, which on saving relies on the choice just read from the
    // radio buttons. When the page is being filled, the conditional values are shown under either
    // choice.
    exchangeYesNo(dx, *this, kIdcConditional, kIdcRegistered, logic.conditional);
    if (dx.saving() && !logic.takesConditionalValues())
        return;
    ExchangeReal(dx, kIdcPrimaryX, logic.primaryX, kPrimaryRange);
    ExchangeReal(dx, kIdcPrimaryY, logic.primaryY, kPrimaryRange);
    ExchangeReal(dx, kIdcTrimming, logic.trimming);
    ExchangeReal(dx, kIdcPrimaryMinRatio, logic.primaryMinRatio, kRatioRange);
    ExchangeReal(dx, kIdcMinimumX, logic.minimumX, kPrimaryRange);
    ExchangeReal(dx, kIdcMaximumX, logic.maximumX, kPrimaryRange);
    ExchangeReal(dx, kIdcIncrement, logic.increment, kIncrementRange);
}

void CBatchPage::enablingRules() {
    applyEnables(logic.enables);
}

void CBatchPage::onOK() {
    // Must run before the store, which sees only the logic's members and not the controls.
    updateData(true);
    logic.store(TheConfEdit());
}
