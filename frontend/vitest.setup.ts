import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";
import { STATE_LIMIT_MS } from "./testPatience";

// The page's tests share the machine with the native build and the window flows: a wait for
// what a screen shows ends when it shows, and fails only after a limit scaled to the machine.
configure({ asyncUtilTimeout: STATE_LIMIT_MS });
