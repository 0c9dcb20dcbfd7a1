// Motor rules that need no physics: control rotation, facing flags, companions, reflection.
#include "engine/core/DataError.h"
#include "engine/core/Reflect.h"
#include "engine/core/LoadContext.h"
#include "engine/core/TypeRegistry.h"
#include "game/characters/Character.h"
#include "game/characters/Controller.h"
#include "game/characters/InterpolationCurve.h"
#include "game/characters/Util.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

using engine::Vec2;
using engine::Vec3;
using Stridewell::Character;
using Stridewell::RotationSettings;

// One row of the table: the rotation handed in and the one the motor should store, both in
// degrees, with pitch in x and yaw in y.
struct ControlRotationCase {
    Vec2 in;
    Vec2 stored;
};

class ControlRotationTest : public ::testing::TestWithParam<ControlRotationCase> {};

// Wrapping has to come before clamping. A pitch of 400 wraps to 40, which is within the limits and
// stays; clamped first, it would end up at the upper limit of 75. Yaw has no limits, so 370 simply
// becomes 10.
TEST_P(ControlRotationTest, PitchWrapsThenClampsYawOnlyWraps) {
    Character motor;
    motor.SetControlRotation(GetParam().in);
    EXPECT_NEAR(motor.GetControlRotation().x, GetParam().stored.x, 1e-4f);
    EXPECT_NEAR(motor.GetControlRotation().y, GetParam().stored.y, 1e-4f);
}

// The rows cover both pitch limits and both directions of wrapping. A pitch of -100 stops at -45
// and one of 80 at 75, while -370 wraps to -10 and is left alone. A yaw of -725 loses two full
// turns and keeps its sign as -5.
INSTANTIATE_TEST_SUITE_P(Table, ControlRotationTest,
                         ::testing::Values(ControlRotationCase{{400, 370}, {40, 10}},
                                           ControlRotationCase{{-100, -30}, {-45, -30}},
                                           ControlRotationCase{{80, 720}, {75, 0}},
                                           ControlRotationCase{{-370, -725}, {-10, -5}},
                                           ControlRotationCase{{0, 0}, {0, 0}}));

// Each setter moves both flags, so exactly one mode is on after any call here. Switching a mode
// off therefore means switching the other one on, as the last two steps show.
TEST(RotationSettingsTest, TheTwoFacingModesExcludeEachOther) {
    RotationSettings s;
    EXPECT_TRUE(s.OrientRotationToMovement());
    EXPECT_FALSE(s.UseControlRotation());
    s.UseControlRotation(true);
    EXPECT_TRUE(s.UseControlRotation());
    EXPECT_FALSE(s.OrientRotationToMovement());
    s.OrientRotationToMovement(true);
    EXPECT_FALSE(s.UseControlRotation());
    s.UseControlRotation(false);
    EXPECT_TRUE(s.OrientRotationToMovement());
    s.OrientRotationToMovement(false);
    EXPECT_TRUE(s.UseControlRotation());
}

TEST(UtilTest, ComponentHelpersAndRemap) {
    using Stridewell::Util;
    EXPECT_EQ(Util::SetY(Vec3(1, 2, 3), 0), Vec3(1, 0, 3));
    EXPECT_EQ(Util::SetX(Vec3(1, 2, 3), 9), Vec3(9, 2, 3));
    EXPECT_EQ(Util::SetZ(Vec3(1, 2, 3), 9), Vec3(1, 2, 9));
    // Factors of 0 and 1 act as a mask, here keeping only the vertical part.
    EXPECT_EQ(Util::Multiply(Vec3(1, 2, 3), 0, 1, 0), Vec3(0, 2, 0));
    EXPECT_EQ(Util::Multiply(Vec3(1, 2, 3), Vec3(2, 2, -1)), Vec3(2, 4, -3));
    EXPECT_EQ(Util::Clamp(Vec3(-5, 0.5f, 5), Vec3(0), Vec3(1)), Vec3(0, 0.5f, 1));
    // The animator's vertical speed: [-JumpSpeed, JumpSpeed] onto [-1, 1], not clamped.
    EXPECT_FLOAT_EQ(Util::Remap(5, -10, 10, -1, 1), 0.5f);
    // The input lies 30 below a range that is 20 wide, a fraction of -1.5. Over a target width of
    // 2 that gives -1 - 3 = -4, outside the target range because nothing is clamped.
    EXPECT_FLOAT_EQ(Util::Remap(-40, -10, 10, -1, 1), -4.0f);
    EXPECT_FLOAT_EQ(Util::Remap(3, 2, 2, -1, 1), -1.0f);  // empty range: no NaN
}

TEST(InterpolationCurveTest, EvaluatesTheCurveAndInterpolatesEveryType) {
    // The later key is listed first, so the curve comes out right only if the keys are put in time
    // order. Both tangents that face each other are 1 and the value rises by 1 over 1 second,
    // which makes the curve a straight line with value equal to time.
    const auto curve = Stridewell::InterpolationCurve::FromJsonText(
        R"({"Curve": {"keys": [{"time": 1, "value": 1, "inTangent": 1},
                                {"time": 0, "value": 0, "outTangent": 1}]}})",
        "curves/linear.json");
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-3.0f), 0.0f);  // flat before the first key
    // Past the last key the curve holds that key's value instead of following its slope.
    EXPECT_FLOAT_EQ(curve.Evaluate(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Interpolate(10.0f, 20.0f, 0.5f), 15.0f);
    EXPECT_EQ(curve.Interpolate(Vec2(0, 4), Vec2(4, 0), 0.5f), Vec2(2, 2));
    EXPECT_EQ(curve.Interpolate(Vec3(0, 0, 0), Vec3(2, 4, 8), 0.5f), Vec3(1, 2, 4));
    const engine::Color c = curve.Interpolate(engine::Color(0, 0, 0, 0), engine::Color(1, 0.5f, 0.2f, 1), 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);  // alpha too
}

TEST(InterpolationCurveTest, EaseCurveUsesTheTangents) {
    // Flat tangents at both ends: a smoothstep, 0.5 at the middle, slow at the start.
    const auto curve = Stridewell::InterpolationCurve::FromJsonText(
        R"({"Curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}})", "curves/ease.json");
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    // With flat ends the curve is 3t² - 2t³. At 0.1 that is 0.03 - 0.002 = 0.028, far below the
    // 0.1 of a straight line, so tangents left out of the file must count as 0.
    EXPECT_NEAR(curve.Evaluate(0.1f), 0.028f, 1e-5f);
}

// The key's time is text where a number belongs. The error has to carry the file name passed in
// and the name of the field, so that whoever edits the data can find the spot.
TEST(InterpolationCurveTest, BadFileNamesFileAndField) {
    try {
        Stridewell::InterpolationCurve::FromJsonText(R"({"Curve": {"keys": [{"time": "soon"}]}})", "curves/bad.json");
        // Reached only when nothing was thrown; without it, a loader that accepted the bad value
        // would pass the test.
        FAIL() << "expected a data error";
    } catch (const engine::DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("curves/bad.json"), std::string::npos) << what;
        EXPECT_NE(what.find("time"), std::string::npos) << what;
    }
}

TEST(CharacterReflectionTest, TemplatesSetTheSettingsClasses) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find("Stridewell.Character");
    ASSERT_NE(type, nullptr);
    Character motor;
    engine::LoadContext ctx;
    ctx.file = "templates/fighter.json";
    const nlohmann::json values = nlohmann::json::parse(R"({
        "debug": true,
        "MovementSettings": {"MaxHorizontalSpeed": 6.5, "Decceleration": 12},
        "GravitySettings": {"MaxFallSpeed": 30},
        "RotationSettings": {"_useControlRotation": true, "_orientRotationToMovement": false, "MaxPitchAngle": 60}
    })");
    // Each top-level key is looked up among the reflected fields and read into the motor on its
    // own. A settings object in the template names only some of its members, and the others keep
    // their defaults, as JumpSpeed shows below.
    for (auto it = values.begin(); it != values.end(); ++it) {
        const engine::FieldInfo* f = type->FindField(it.key());
        ASSERT_NE(f, nullptr) << it.key();
        f->read(&motor, it.value(), ctx);
    }
    EXPECT_TRUE(motor.debug);
    EXPECT_FLOAT_EQ(motor.MovementSettings.MaxHorizontalSpeed, 6.5f);
    EXPECT_FLOAT_EQ(motor.MovementSettings.Decceleration, 12.0f);
    EXPECT_FLOAT_EQ(motor.MovementSettings.JumpSpeed, 10.0f);  // untouched defaults stay
    EXPECT_FLOAT_EQ(motor.GravitySettings.MaxFallSpeed, 30.0f);
    EXPECT_TRUE(motor.RotationSettings.UseControlRotation());
    EXPECT_FALSE(motor.RotationSettings.OrientRotationToMovement());
    EXPECT_FLOAT_EQ(motor.RotationSettings.MaxPitchAngle, 60.0f);
    // The controller reference must be reachable by name as well, and so must the two foot step
    // methods, since reflection finds them by these exact strings.
    EXPECT_NE(type->FindField("Controller"), nullptr);
    EXPECT_NE(type->FindMethod("LeftFootStepEvent"), nullptr);
    EXPECT_NE(type->FindMethod("RightFootStepEvent"), nullptr);

    // Lookup goes by the registered string, which need not carry a namespace. A type that is not
    // registered under exactly this name comes back as null, and templates could not create it.
    for (const char* name : {"Stridewell.Controller", "Stridewell.PlayerInput", "FixedTouchField", "CheckObstacle",
                             "rookmarch.controller.ColliderArea", "rookmarch.controller.TriggerController"})
        EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
}

namespace {

// One bad value in the template of a fighter or of the touch objects.
struct BadFieldCase {
    // The registered type name, from which the test creates the component without knowing its
    // class.
    const char* type;
    // A fragment with just the one bad value, so the error cannot come from another field.
    const char* json;
    const char* place;  // the field path the error must name
};

class BadTemplateFieldTest : public ::testing::TestWithParam<BadFieldCase> {};

}  // namespace

// Runs the same steps for any registered type: create a component, write its fields out, read the
// bad fragment, then write the fields out again and compare. The check must come before the
// assignment, or the second snapshot would differ.
TEST_P(BadTemplateFieldTest, FailsNamingFileAndFieldAndKeepsTheOldValue) {
    const BadFieldCase c = GetParam();
    const engine::TypeInfo* type = engine::TypeRegistry::Find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    const std::unique_ptr<engine::Component> owner = type->Create();
    void* target = owner.get();
    // The class is known only by name here, so the whole state is compared as JSON. That also
    // catches a failed read that changed some other field.
    const nlohmann::json before = [&] {
        nlohmann::json out;
        engine::detail::WriteStruct(*type, target, out);
        return out;
    }();

    engine::LoadContext ctx;
    ctx.file = "templates/fighter.json";
    try {
        engine::detail::ReadStruct(*type, target, nlohmann::json::parse(c.json), ctx);
        FAIL() << "expected a data error for " << c.json;
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "templates/fighter.json");
        // For a field inside a settings object the place is the dotted path from the component,
        // such as MovementSettings.JumpSpeed; for a direct field it is just the name.
        EXPECT_EQ(e.place(), c.place) << e.what();
        EXPECT_NE(e.problem().find("must be"), std::string::npos) << e.what();
    }
    nlohmann::json after;
    engine::detail::WriteStruct(*type, target, after);
    EXPECT_EQ(after, before) << "the bad value never reaches the field";
}

// The rows mark where the accepted ranges end. Zero is refused for the maximum horizontal speed,
// the jump speed and gravity, and a dead zone must be below 1 but not negative. An item index of
// -2 is refused, while -1 is the ordinary value for nothing mounted.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTemplateFieldTest,
    ::testing::Values(
        BadFieldCase{"Stridewell.Character", R"({"MovementSettings": {"MaxHorizontalSpeed": 0}})",
                     "MovementSettings.MaxHorizontalSpeed"},
        BadFieldCase{"Stridewell.Character", R"({"MovementSettings": {"MaxHorizontalSpeed": -8}})",
                     "MovementSettings.MaxHorizontalSpeed"},
        BadFieldCase{"Stridewell.Character", R"({"MovementSettings": {"JumpSpeed": 0}})", "MovementSettings.JumpSpeed"},
        BadFieldCase{"Stridewell.Character", R"({"MovementSettings": {"JumpAbortSpeed": -1}})",
                     "MovementSettings.JumpAbortSpeed"},
        BadFieldCase{"Stridewell.Character", R"({"MovementSettings": {"Acceleration": -25}})",
                     "MovementSettings.Acceleration"},
        BadFieldCase{"Stridewell.Character", R"({"GravitySettings": {"Gravity": 0}})", "GravitySettings.Gravity"},
        BadFieldCase{"Stridewell.Character", R"({"GravitySettings": {"GroundedGravity": -5}})",
                     "GravitySettings.GroundedGravity"},
        BadFieldCase{"Stridewell.Character", R"({"GravitySettings": {"MaxFallSpeed": -40}})",
                     "GravitySettings.MaxFallSpeed"},
        BadFieldCase{"Stridewell.Character", R"({"RotationSettings": {"MaxRotationSpeed": -1200}})",
                     "RotationSettings.MaxRotationSpeed"},
        BadFieldCase{"Stridewell.Character", R"({"RotationSettings": {"MinPitchAngle": -120}})",
                     "RotationSettings.MinPitchAngle"},
        BadFieldCase{"FixedTouchField", R"({"adjusted": 0})", "adjusted"},
        BadFieldCase{"Stridewell.PlayerInput", R"({"MoveAxisDeadZone": 1})", "MoveAxisDeadZone"},
        BadFieldCase{"Stridewell.PlayerInput", R"({"MoveAxisDeadZone": -0.2})", "MoveAxisDeadZone"},
        BadFieldCase{"rookmarch.controller.ItemController", R"({"swordCurrentIndex": -2})", "swordCurrentIndex"}),
    [](const auto& info) {
        std::string name = info.param.place;
        // Test names may hold only letters, digits and underscores, so the dots of the path have
        // to go.
        std::replace(name.begin(), name.end(), '.', '_');
        // The index keeps names unique when a field has several rows: MaxHorizontalSpeed gives
        // MovementSettings_MaxHorizontalSpeed_0 and MovementSettings_MaxHorizontalSpeed_1.
        // Duplicate names would be rejected.
        return name + "_" + std::to_string(info.index);
    });

TEST(BadTemplateFieldTest, ControllerNumbersAreNeverNegative) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find("Stridewell.Controller");
    ASSERT_NE(type, nullptr);
    for (const char* field : {"damage", "armor"}) {
        SCOPED_TRACE(field);
        const engine::FieldInfo* f = type->FindField(field);
        ASSERT_NE(f, nullptr);
        engine::LoadContext ctx;
        ctx.file = "templates/enemy.json";
        // The field is read directly and not through its owner, so the scope supplies the field
        // name for the error's path. It has to stay alive during both reads.
        engine::LoadContext::Scope scope(ctx, field);
        // Controller has pure virtual methods, so a small concrete class is needed to hold the
        // fields. A new probe is made on each pass, which puts both numbers back to their
        // defaults.
        struct Probe : Stridewell::Controller {
            void Init() override {}
            void OnCharacterUpdate() override {}
            void OnCharacterFixedUpdate() override {}
            void Death() override {}
            void ReceiveDamage(int) override {}
            void Attack() override {}
            void TakeDamage() override {}
            void Win() override {}
        } probe;
        EXPECT_THROW(f->read(&probe, nlohmann::json(-1), ctx), engine::DataError);
        f->read(&probe, nlohmann::json(0), ctx);  // zero is fine: a harmless fighter, a dead one
        // One field has just been set to 0, so the sum equals the default of the other. After
        // damage is zeroed the armor of 200 remains, and after armor is zeroed the damage of 1
        // remains. This also shows that the refused -1 left nothing behind.
        EXPECT_EQ(probe.damage + probe.armor, std::string(field) == "damage" ? 200 : 1);
    }
}
