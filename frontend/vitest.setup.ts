import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";

// The page's tests share the machine with the native build and the window flows; waiting for
// what a screen shows may take longer there than on an idle desk, and is not what they measure.
configure({ asyncUtilTimeout: 10_000 });
