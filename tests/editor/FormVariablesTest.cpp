// Every form variable names its form from the constructor to the destructor,
// whoever creates the form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/CommentsBox.h"
#include "core/Logo.h"
#include "core/Show.h"
#include "core/Speed.h"
#include "editor/Options.h"
#include "editor/Preview.h"
#include "editor/ZelOptions.h"

namespace {

// Both the form type and the way to make it come from the caller, while `variable` is bound by
// reference, so each comparison reads the global as it is at that moment, not a copy taken before
// the form existed.
template <class Form, class Variable>
void ExpectNamedWhileAlive(Variable& variable, std::function<std::unique_ptr<Form>()> make) {
    SCOPED_TRACE(Form::staticMetaObject.className());
    std::unique_ptr<Form> form = make();
    EXPECT_EQ(variable, form.get());
    // Destroys the form before the last check; left to the end of the scope, the destructor would
    // run too late to be seen.
    form.reset();
    EXPECT_EQ(variable, nullptr);
}

}  // namespace

TEST(FormVariables, EachFormSetsItsVariableWhenCreatedAndClearsItWhenDestroyed) {
    ExpectNamedWhileAlive<TOptionsDlg>(OptionsDlg, [] { return MakeForm<TOptionsDlg>(); });
    ExpectNamedWhileAlive<TZelOptionsDlg>(ZelOptionsDlg, [] { return MakeForm<TZelOptionsDlg>(); });
    ExpectNamedWhileAlive<TPreviewForm>(PreviewForm, [] { return MakeForm<TPreviewForm>(); });
    ExpectNamedWhileAlive<TSpeedChgForm>(SpeedChgForm, [] { return MakeForm<TSpeedChgForm>(); });
    ExpectNamedWhileAlive<TLogoForm>(LogoForm, [] { return MakeForm<TLogoForm>(); });
    ExpectNamedWhileAlive<TShowForm>(ShowForm, [] { return MakeForm<TShowForm>(); });
    // The comments box is made from a show form, so this one is declared first and outlives the
    // box that refers to it.
    const auto show = MakeForm<TShowForm>();
    ExpectNamedWhileAlive<TCommentsBoxForm>(CommentsBoxForm, [&] { return MakeForm<TCommentsBoxForm>(*show); });
}
