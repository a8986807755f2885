package com.vantorek.bingo;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** The test's stand-in for the app's platform class: records every call the game makes. */
public final class U {
    private U() {}

    public static final String DEVICE_ID = "jvm-test-device";

    /** "name" or "name:argument", in call order; also the calling thread's name after '@'. */
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());

    private static void record(String call) {
        calls.add(call + "@" + Thread.currentThread().getName());
    }

    public static int count(String call) {
        synchronized (calls) {
            int n = 0;
            for (String c : calls) {
                if (c.substring(0, c.lastIndexOf('@')).equals(call)) {
                    n++;
                }
            }
            return n;
        }
    }

    public static void buyProduct(int index) { record("buyProduct:" + index); }

    public static void showRateDlg(int flag) { record("showRateDlg:" + flag); }

    public static void setMultiTouchEnable(int on) { record("setMultiTouchEnable:" + on); }

    public static void umenOnEvent(String id) { record("umenOnEvent:" + id); }

    public static void initTapjoy() { record("initTapjoy"); }

    public static void feedback() { record("feedback"); }

    public static void clickPokerAds() { record("clickPokerAds"); }

    public static void clickSlotsAds() { record("clickSlotsAds"); }

    public static void showTapjoy() { record("showTapjoy"); }

    public static String getImei() {
        record("getImei");
        return DEVICE_ID;
    }
}
