#pragma once

#include <gtest/gtest.h>

#include "solver/form1.h"
#include "solver/memory_controls.h"

namespace demarre::testing {

// A window without a window: six in-memory fields holding the defaults the
// calculator starts with, a status panel and the form bound to them.
class FormFixture : public ::testing::Test {
public:  // parameter tables point at the fields
    MemoryEditBox diameter{"57"}, thickness{"114"}, weight{"3.14"}, angle{"0"}, kfactor{"2400"},
        strike{""};
    MemoryStatusPanel status;
    TForm1 form{{.Edit1 = diameter,
                 .Edit2 = thickness,
                 .Edit3 = weight,
                 .Edit4 = angle,
                 .Edit5 = kfactor,
                 .Edit6 = strike,
                 .Status = status}};

    void SetUp() override { form.FormActivate(); }

    void Fill(const char* d, const char* w, const char* a, const char* t, const char* k,
              const char* v) {
        diameter.SetText(d);
        weight.SetText(w);
        angle.SetText(a);
        thickness.SetText(t);
        kfactor.SetText(k);
        strike.SetText(v);
    }
};

}  // namespace demarre::testing
